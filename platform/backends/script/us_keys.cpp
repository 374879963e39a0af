#include "platform/backends/script/us_keys.h"

#include <array>

#include "platform/keyboard.h"

namespace us_keys {
namespace {

// plain and shifted must be equally long, as scan_code indexes both with one counter, and the keys
// of a row must have consecutive scan codes.
struct Row {
    std::uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};

// Runs of neighbouring keys, with what they type unshifted and shifted.
constexpr std::array<Row, 5> kRows = {{
    {pc_scan::kDigit1, "1234567890-=", "!@#$%^&*()_+"},
    {pc_scan::kQ, "qwertyuiop[]", "QWERTYUIOP{}"},
    {pc_scan::kA, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {pc_scan::kBackslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {pc_scan::kSpace, " ", " "},
}};

struct Named {
    std::string_view name;
    std::uint8_t scan;
    std::uint8_t chr;
};

constexpr std::array<Named, 9> kNamed = {{
    {"esc", pc_scan::kEscape, pc_char::kEscape},
    {"enter", pc_scan::kEnter, pc_char::kEnter},
    {"backspace", pc_scan::kBackspace, pc_char::kBackspace},
    {"tab", pc_scan::kTab, pc_char::kTab},
    {"space", pc_scan::kSpace, pc_char::kSpace},
    {"up", pc_scan::kUp, 0},
    {"down", pc_scan::kDown, 0},
    {"left", pc_scan::kLeft, 0},
    {"right", pc_scan::kRight, 0},
}};

// Where the rows keep `ch`, with the scan code of its key; null when no key types it.
const char* find_key(char ch, std::uint8_t* scan) {
    for (const Row& row : kRows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            if (row.plain[i] == ch || row.shifted[i] == ch) {
                *scan = std::uint8_t(row.first_scan + i);
                return row.plain[i] == ch ? &row.plain[i] : &row.shifted[i];
            }
        }
    }
    return nullptr;
}

}  // namespace

std::uint8_t scan_code(char ch) {
    std::uint8_t scan = 0;
    find_key(ch, &scan);
    return scan;
}

std::optional<std::uint16_t> named(std::string_view name) {
    for (const Named& key : kNamed) {
        if (key.name == name) return keyboard::word(key.scan, key.chr);
    }
    // A blank fails this test, so the space bar goes by its name only.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        return keyboard::word(scan_code(name[0]), name[0]);
    }
    return std::nullopt;
}

std::string_view name_of(std::uint16_t word) {
    for (const Named& key : kNamed) {
        if (keyboard::word(key.scan, key.chr) == word) return key.name;
    }
    // A printable character is its own name, where its key types it (as `named` takes it):
    // the view is of its row.
    const char chr = char(word & 0xFF);
    std::uint8_t scan = 0;
    const char* kept = chr > ' ' && chr < 0x7F ? find_key(chr, &scan) : nullptr;
    if (kept && keyboard::word(scan, chr) == word) return {kept, 1};
    return {};
}

}  // namespace us_keys
