#include "platform/shown.h"

namespace shown {

namespace {

// The length of the UTF-8 sequence at `at` (1 to 4), or 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (static_cast<unsigned char>(text[at + i]) >> 6 != 2) return 0;
    }
    return length;
}

// The printable part and whether it was cut.
std::string printable(std::string_view text, bool* cut) {
    std::string out;
    std::size_t characters = 0;
    std::size_t at = 0;
    for (; at < text.size() && characters < kMostCharacters; ++characters) {
        const std::size_t length = utf8_length(text, at);
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7f))) {
            out += '?';
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    *cut = at < text.size();
    return out;
}

std::string length_of(std::string_view text) {
    return " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string name(std::string_view text) {
    // A name's end tells most (the file's own name): a long one keeps its last characters.
    std::size_t start = text.size();
    for (std::size_t characters = 0; start > 0 && characters < kMostCharacters; ++characters) {
        --start;
        // Back to the first byte of its UTF-8 sequence, of at most four.
        for (int more = 0;
             more < 3 && start > 0 && static_cast<unsigned char>(text[start]) >> 6 == 2; ++more) {
            --start;
        }
    }
    bool cut = false;
    const std::string part = printable(text.substr(start), &cut);
    return start > 0 || cut ? "..." + part + length_of(text) : part;
}

std::string quoted(std::string_view text) {
    bool cut = false;
    const std::string part = printable(text, &cut);
    return cut ? "'" + part + "...'" + length_of(text) : "'" + part + "'";
}

}  // namespace shown
