// The printf family of the page's program, in the C library's place: integers, characters and
// strings only (web_format.h), so floating-point printing stays out of the download.
#include <cstdarg>
#include <cstdio>

#include "platform/backends/web/web_format.h"

extern "C" {

int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    return web_format::vformat(out, size, format, args);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = web_format::vformat(out, size, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
