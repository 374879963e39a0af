// The printf family of the page's programs, in the C library's place: integers, characters and
// strings only (web_format.h), so the C library's printf with its floating point stays out of
// the download. The compiler turns a printf without floating point into the C library's
// integer-only names (fiprintf, iprintf), and a printf of one string into fwrite or puts: each
// name of a file of the C library is given here, so that none of its files is linked.
#include <cstdarg>
#include <cstdio>

#include "platform/backends/web/web_format.h"

// A variadic entry point's body: `call` with the arguments after `last` as `args`. (Each name
// is a function of its own: an alias of another is lost to a link-time optimized build.)
#define WITH_ARGS(last, call) \
    va_list args;             \
    va_start(args, last);     \
    const int n = call;       \
    va_end(args);             \
    return n

extern "C" {

int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    return web_format::vformat(out, size, format, args);
}
int vsniprintf(char* out, std::size_t size, const char* format, va_list args) {
    return web_format::vformat(out, size, format, args);
}
int __small_vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    return web_format::vformat(out, size, format, args);
}
int snprintf(char* out, std::size_t size, const char* format, ...) {
    WITH_ARGS(format, web_format::vformat(out, size, format, args));
}

int vfprintf(std::FILE* file, const char* format, va_list args) {
    return web_format::vprint(file, format, args);
}
int vfiprintf(std::FILE* file, const char* format, va_list args) {
    return web_format::vprint(file, format, args);
}
int __small_vfprintf(std::FILE* file, const char* format, va_list args) {
    return web_format::vprint(file, format, args);
}
int fprintf(std::FILE* file, const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(file, format, args));
}
int fiprintf(std::FILE* file, const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(file, format, args));
}
int __small_fprintf(std::FILE* file, const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(file, format, args));
}

int vprintf(const char* format, va_list args) {
    return web_format::vprint(stdout, format, args);
}
int printf(const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(stdout, format, args));
}
int iprintf(const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(stdout, format, args));
}
int __small_printf(const char* format, ...) {
    WITH_ARGS(format, web_format::vprint(stdout, format, args));
}

}  // extern "C"
