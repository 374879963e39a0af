/*
 * Maps characters and key names to the codes of a US keyboard. named() tries its table of names
 * first, then treats a single printable character as its own name and gets its scan code from
 * scan_code().
 */
#include "platform/us_keys.h"

#include <array>

#include "platform/keyboard.h"

namespace us_keys {
namespace {

// Both strings must have equal length, since scan_code() indexes them together; position i has
// scan code first_scan + i.
struct Row {
    std::uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};

// Runs of neighbouring keys, with what they type unshifted and shifted.
constexpr std::array<Row, 5> kRows = {{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
}};

struct Named {
    std::string_view name;
    std::uint8_t scan;
    std::uint8_t chr;
};

constexpr std::array<Named, 9> kNamed = {{
    {"esc", 1, 27},
    {"enter", 28, 13},
    {"backspace", 14, 8},
    {"tab", 15, 9},
    {"space", 57, 32},
    {"up", 72, 0},
    {"down", 80, 0},
    {"left", 75, 0},
    {"right", 77, 0},
}};

}  // namespace

// `@` is at position 1 of the first row's shifted keys, giving 2 + 1 = 3. A character found in no
// row gives 0.
std::uint8_t scan_code(char ch) {
    for (const Row& row : kRows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            if (row.plain[i] == ch || row.shifted[i] == ch) return std::uint8_t(row.first_scan + i);
        }
    }
    return 0;
}

std::optional<std::uint16_t> named(std::string_view name) {
    for (const Named& key : kNamed) {
        if (key.name == name) return keyboard::word(key.scan, key.chr);
    }
    // The blank is excluded here and has to be written `space`.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        return keyboard::word(scan_code(name[0]), name[0]);
    }
    return std::nullopt;
}

}  // namespace us_keys
