// Keystrokes of the US keyboard layout, for scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace us_keys {

// The set-1 scan code of the US key that types the ASCII character, or 0 when none does.
std::uint8_t scan_code(char ch);

// The keystroke word of a named key: esc enter backspace tab space up down left right, or a
// single printable ASCII character.
std::optional<std::uint16_t> named(std::string_view name);

// The name that `named` takes for this keystroke word, or empty when none gives it.
std::string_view name_of(std::uint16_t word);

}  // namespace us_keys
