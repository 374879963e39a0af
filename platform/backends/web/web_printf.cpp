// The printf family of the page's programs, in the C library's place: integers, characters and
// strings only (web_format.h), so the C library's printf with its floating point stays out of
// the download. The compiler turns a printf without floating point into the C library's
// integer-only names (fiprintf, iprintf), and a printf of one string into fwrite or puts: each
// name of a file of the C library is given here, so that none of its files is linked.
#include <cstdarg>
#include <cstdio>

#include "platform/backends/web/web_format.h"

// The C library's other names for the same entry points.
#define SAME_AS(name) __attribute__((alias(#name)))

extern "C" {

int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    return web_format::vformat(out, size, format, args);
}
int vsniprintf(char*, std::size_t, const char*, va_list) SAME_AS(vsnprintf);
int __small_vsnprintf(char*, std::size_t, const char*, va_list) SAME_AS(vsnprintf);

int snprintf(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vformat(out, size, format, args);
    va_end(args);
    return n;
}

int vfprintf(std::FILE* file, const char* format, va_list args) {
    return web_format::vprint(file, format, args);
}
int vfiprintf(std::FILE*, const char*, va_list) SAME_AS(vfprintf);
int __small_vfprintf(std::FILE*, const char*, va_list) SAME_AS(vfprintf);

int fprintf(std::FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vprint(file, format, args);
    va_end(args);
    return n;
}
int fiprintf(std::FILE*, const char*, ...) SAME_AS(fprintf);
int __small_fprintf(std::FILE*, const char*, ...) SAME_AS(fprintf);

int vprintf(const char* format, va_list args) {
    return web_format::vprint(stdout, format, args);
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vprint(stdout, format, args);
    va_end(args);
    return n;
}
int iprintf(const char*, ...) SAME_AS(printf);
int __small_printf(const char*, ...) SAME_AS(printf);

}  // extern "C"
