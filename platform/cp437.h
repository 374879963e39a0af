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

// Decodes UTF-8 into code points; malformed bytes give U+FFFD.
std::u32string decode_utf8(std::string_view text);

// UTF-8 of a CP437 string, for messages and tests.
std::string to_utf8(std::string_view cp437_text);

}  // namespace cp437
