// printf's formatting for the page, integers, characters and strings only: the programs print
// nothing else, and the C library's own printf brings floating-point printing into the
// page's download (web_printf.cpp puts this one in its place there). Plain C++, so the native
// tests hold it to the C library's output.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace web_format {

// As vsnprintf: writes at most `size` bytes with the terminating 0 and returns the length the
// whole text has. Conversions: d i u x X c s %, with the flags - + space 0, width and precision
// (also *), and the length modifiers l ll z. Any other conversion is written as it stands and
// takes no argument.
int vformat(char* out, std::size_t size, const char* format, va_list args);

// As vfprintf: the whole text formatted, then written at once; its length, or -1 when it
// was not all written.
int vprint(std::FILE* file, const char* format, va_list args);

}  // namespace web_format
