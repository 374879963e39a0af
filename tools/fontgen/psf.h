// Reader of Linux console fonts (PSF1 and PSF2, plain or gzip-compressed).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fontgen {

struct PsfFont {
    int width = 0;
    int height = 0;
    int bytes_per_row = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;  // height * bytes_per_row bytes each
    std::unordered_map<char32_t, int> glyph_of;     // Unicode code point -> glyph index
};

// Throws std::runtime_error naming the file when it is not a console font with a Unicode table.
PsfFont read_psf(const std::string& path);

}  // namespace fontgen
