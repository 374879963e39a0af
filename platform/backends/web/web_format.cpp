/*
 * Expands a printf format into text by one left-to-right walk: vformat copies plain characters,
 * gathers each conversion's flags, width, precision and length into a Conversion, then passes the
 * fetched argument to put_integer or put_text. Those write through a Sink, which goes on counting
 * after the buffer is full, so the result is the full length even when the text is cut. vprint
 * relies on that count: it formats into a stack buffer first, and again into a heap block of the
 * exact size when the text was too long.
 */
#include "platform/backends/web/web_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace web_format {
namespace {

// Appends to the output, counting what does not fit.
struct Sink {
    char* out;
    std::size_t size;
    std::size_t length = 0;

    // One byte stays reserved for the terminator: with size 4, three characters are stored and the
    // rest only counted. With size 0 nothing is stored, so `out` is not touched.
    void put(char c) {
        if (length + 1 < size) out[length] = c;
        ++length;
    }
    void repeat(char c, int n) {
        for (; n > 0; --n) put(c);
    }
};

struct Conversion {
    bool left = false, plus = false, space = false, zero = false;
    int width = 0;
    // -1 means no precision was given, which differs from a precision of 0.
    int precision = -1;
};

// One integer conversion: `magnitude` with its sign, in decimal or in hexadecimal with the
// letters of `hex` ("0123456789abcdef" or the capitals).
void put_integer(Sink& sink, const Conversion& conv, std::uintmax_t magnitude, bool negative,
                 const char* hex = nullptr) {
    // Three decimal digits per byte are more than enough for the largest value. They are collected
    // lowest first and written out backwards.
    char digits[sizeof(std::uintmax_t) * 3 + 1];
    const unsigned base = hex ? 16 : 10;
    int n = 0;
    while (magnitude != 0) {
        digits[n++] = hex ? hex[magnitude % base] : char('0' + magnitude % base);
        magnitude /= base;
    }
    // A precision of 0 prints no digit for 0; none prints one.
    const int precision = conv.precision < 0 ? 1 : conv.precision;
    const char* sign = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    const int zeros = precision > n ? precision - n : 0;
    // For "%+6.3d" of 42: two digits, one zero and the sign make a body of 4, so the pad is 2 and
    // the text is "  +042".
    const int body = int(std::strlen(sign)) + zeros + n;
    const int pad = conv.width > body ? conv.width - body : 0;
    // Left alignment or an explicit precision cancels the 0 flag.
    const bool zero_pad = conv.zero && !conv.left && conv.precision < 0;
    if (!conv.left && !zero_pad) sink.repeat(' ', pad);
    for (const char* s = sign; *s; ++s) sink.put(*s);
    // Zero padding goes after the sign: "%05d" of -42 gives "-0042".
    if (zero_pad) sink.repeat('0', pad);
    sink.repeat('0', zeros);
    while (n > 0) sink.put(digits[--n]);
    if (conv.left) sink.repeat(' ', pad);
}

// The length is passed in, so a zero character from %c is written too. The 0 flag is not
// consulted: text is padded with spaces.
void put_text(Sink& sink, const Conversion& conv, const char* text, std::size_t length) {
    const int pad = conv.width > int(length) ? conv.width - int(length) : 0;
    if (!conv.left) sink.repeat(' ', pad);
    for (std::size_t i = 0; i < length; ++i) sink.put(text[i]);
    if (conv.left) sink.repeat(' ', pad);
}

enum class Length { Int, Long, LongLong, Size };

// The type read must match the type passed, or later arguments are misread. The list is taken by
// reference so that each read advances the caller's.
std::intmax_t signed_arg(Length length, va_list& args) {
    switch (length) {
        case Length::Long:
            return va_arg(args, long);
        case Length::LongLong:
            return va_arg(args, long long);
        case Length::Size:
            return va_arg(args, std::ptrdiff_t);
        default:
            return va_arg(args, int);
    }
}

std::uintmax_t unsigned_arg(Length length, va_list& args) {
    switch (length) {
        case Length::Long:
            return va_arg(args, unsigned long);
        case Length::LongLong:
            return va_arg(args, unsigned long long);
        case Length::Size:
            return va_arg(args, std::size_t);
        default:
            return va_arg(args, unsigned);
    }
}

// A run of digits, or '*' for the next argument.
int number(const char*& f, va_list& args) {
    if (*f == '*') {
        ++f;
        return va_arg(args, int);
    }
    // With no digits the result is 0: no width, or for "%.d" a precision of 0.
    int n = 0;
    while (*f >= '0' && *f <= '9') n = n * 10 + (*f++ - '0');
    return n;
}

}  // namespace

int vformat(char* out, std::size_t size, const char* format, va_list args_in) {
    // Where va_list is an array type, a parameter of it is really a pointer and could not bind to
    // the helpers' va_list&; a local copy can.
    va_list args;
    va_copy(args, args_in);
    Sink sink{out, size};
    for (const char* f = format; *f;) {
        if (*f != '%') {
            sink.put(*f++);
            continue;
        }
        const char* start = f++;
        Conversion conv;
        // Flags may come in any order. A leading 0 is taken here, so "%08d" has the flag and a
        // width of 8.
        for (;; ++f) {
            if (*f == '-')
                conv.left = true;
            else if (*f == '+')
                conv.plus = true;
            else if (*f == ' ')
                conv.space = true;
            else if (*f == '0')
                conv.zero = true;
            else
                break;
        }
        conv.width = number(f, args);
        // A negative width can only come from '*': -6 means left-aligned in 6.
        if (conv.width < 0) {
            conv.left = true;
            conv.width = -conv.width;
        }
        if (*f == '.') {
            ++f;
            conv.precision = number(f, args);
            if (conv.precision < 0) conv.precision = -1;
        }
        Length length = Length::Int;
        if (*f == 'l') {
            length = *++f == 'l' ? (++f, Length::LongLong) : Length::Long;
        } else if (*f == 'z') {
            length = (++f, Length::Size);
        }
        switch (*f) {
            case 'd':
            case 'i': {
                const std::intmax_t v = signed_arg(length, args);
                // Negating in unsigned arithmetic keeps the most negative value defined, where -v
                // would overflow.
                const std::uintmax_t magnitude =
                    v < 0 ? std::uintmax_t(0) - std::uintmax_t(v) : std::uintmax_t(v);
                put_integer(sink, conv, magnitude, v < 0);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                // No sign on these, asked for or not.
                conv.plus = conv.space = false;
                const char* hex = *f == 'u'   ? nullptr
                                  : *f == 'x' ? "0123456789abcdef"
                                              : "0123456789ABCDEF";
                put_integer(sink, conv, unsigned_arg(length, args), false, hex);
                break;
            }
            case 'c': {
                const char c = char(va_arg(args, int));
                put_text(sink, conv, &c, 1);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                std::size_t n = 0;
                while (s[n] && (conv.precision < 0 || n < std::size_t(conv.precision))) ++n;
                put_text(sink, conv, s, n);
                break;
            }
            case '%':
                sink.put('%');
                break;
            default:
                // Not one of ours: as it stands.
                for (const char* s = start; s < f; ++s) sink.put(*s);
                if (*f) sink.put(*f);
                break;
        }
        // A format that ends inside a conversion leaves `f` on the terminator, which must not be
        // stepped over.
        if (*f) ++f;
    }
    // Cut text ends at the last byte: "hello" in size 4 leaves "hel" and returns 5.
    if (size > 0) out[sink.length < size ? sink.length : size - 1] = 0;
    va_end(args);
    return int(sink.length);
}

int vprint(std::FILE* file, const char* format, va_list args) {
    char text[256];
    va_list again;
    va_copy(again, args);
    const int n = vformat(text, sizeof text, format, args);
    char* out = text;
    // The length excludes the terminator, so 255 characters still fit and 256 do not.
    if (n >= int(sizeof text)) {
        out = static_cast<char*>(std::malloc(std::size_t(n) + 1));
        if (out) vformat(out, std::size_t(n) + 1, format, again);
    }
    va_end(again);
    // When the allocation failed, `out` is null: nothing is written and the result is -1.
    const bool written = out && std::fwrite(out, 1, std::size_t(n), file) == std::size_t(n);
    if (out != text) std::free(out);
    return written ? n : -1;
}

}  // namespace web_format
