// Code page 437, the character set of the screen and of typed keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode code point of a CP437 byte (0x20..0x7E are ASCII).
char32_t to_unicode(std::uint8_t code);

// The CP437 byte of a code point, or 0 when CP437 has none.
std::uint8_t from_unicode(char32_t cp);

// The CP437 byte a typed character becomes: its own, else the nearest letter or sign ("ø" is
// "ö", "ã" is "a", "Ł" is "L", "€" is "E"), else 0. Every backend types through this.
std::uint8_t nearest(char32_t cp);

// The code point encoded at `at` (at < text.size()) and its length in bytes, or 0 when the
// bytes there are not well-formed UTF-8 (a bad sequence, an overlong form, a surrogate or a
// value past U+10FFFF).
std::size_t decode_one(std::string_view text, std::size_t at, char32_t* cp);

// Decodes UTF-8 into code points; each byte that does not start a well-formed character
// gives U+FFFD.
std::u32string decode_utf8(std::string_view text);

// UTF-8 of a CP437 string, for messages and tests.
std::string to_utf8(std::string_view cp437_text);

}  // namespace cp437
