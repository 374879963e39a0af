/*
 * Loads a console font into glyph bitmaps and a map from code points to glyph indices. The whole
 * file is read into memory, then read_psf tells the two formats apart by their leading bytes and
 * takes the sizes from the header. Glyphs must be cut out before the Unicode table is read,
 * because the table readers count their entries by font.glyphs.
 */
#include "psf.h"

#include <zlib.h>

#include <stdexcept>

namespace fontgen {
namespace {

// gzopen reads uncompressed files as they are, so one path serves both.
std::vector<std::uint8_t> read_all(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error(path + ": cannot open");
    std::vector<std::uint8_t> data;
    std::uint8_t buf[16384];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    // gzread gives 0 at the end and a negative value on error. The result is kept so that the file
    // is closed before throwing.
    const bool failed = n < 0;
    gzclose(f);
    if (failed) throw std::runtime_error(path + ": cannot decompress");
    return data;
}

// Least significant byte first: 72 B5 4A 86 gives 0x864AB572. The caller must make sure that four
// bytes remain at `at`.
std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
}

void take_glyphs(PsfFont& font, const std::vector<std::uint8_t>& d, std::size_t at,
                 std::size_t count, std::size_t size, const std::string& path) {
    if (at + count * size > d.size()) throw std::runtime_error(path + ": glyph data cut short");
    // Glyphs lie back to back: with 16-byte glyphs from offset 4, glyph 2 starts at 36.
    for (std::size_t i = 0; i < count; ++i) {
        font.glyphs.emplace_back(d.begin() + std::ptrdiff_t(at + i * size),
                                 d.begin() + std::ptrdiff_t(at + (i + 1) * size));
    }
}

// The first glyph listed for a code point wins; sequences (combining forms) are skipped.
void map_code(PsfFont& font, char32_t cp, int glyph) {
    font.glyph_of.emplace(cp, glyph);
}

void psf1_table(PsfFont& font, const std::vector<std::uint8_t>& d, std::size_t at,
                const std::string& path) {
    // Entries carry no glyph index, only their order, so `at` must run on from one glyph to the
    // next.
    for (int g = 0; g < int(font.glyphs.size()); ++g) {
        bool sequence = false;
        for (;;) {
            if (at + 2 > d.size()) throw std::runtime_error(path + ": Unicode table cut short");
            const char32_t u = char32_t(d[at] | d[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF) break;
            // The flag holds until the entry ends. Set before the test below, it also keeps the
            // marker itself out of the map.
            if (u == 0xFFFE) sequence = true;
            if (!sequence) map_code(font, u, g);
        }
    }
}

// One UTF-8 code point at d[at]; advances `at`.
char32_t utf8(const std::vector<std::uint8_t>& d, std::size_t& at, const std::string& path) {
    // The caller must have checked that `at` is inside the data.
    const std::uint8_t b = d[at++];
    // The leading bits tell how many bytes follow: 0xC3 >> 5 is 6, so one does. A continuation
    // byte in first place gives -1.
    const int extra = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0 || at + std::size_t(extra) > d.size()) {
        throw std::runtime_error(path + ": bad UTF-8 in the Unicode table");
    }
    // The mask strips the length bits, leaving 5, 4 or 3 bits of value. For C3 A4 that is 3, then
    // 3 << 6 | 0x24 = 0xE4.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) cp = cp << 6 | (d[at++] & 0x3F);
    return cp;
}

void psf2_table(PsfFont& font, const std::vector<std::uint8_t>& d, std::size_t at,
                const std::string& path) {
    for (int g = 0; g < int(font.glyphs.size()); ++g) {
        bool sequence = false;
        for (;;) {
            if (at >= d.size()) throw std::runtime_error(path + ": Unicode table cut short");
            // Neither 0xFF nor 0xFE occurs in UTF-8, so both can be recognised before decoding.
            if (d[at] == 0xFF) {
                ++at;
                break;
            }
            if (d[at] == 0xFE) {
                ++at;
                sequence = true;
                continue;
            }
            const char32_t cp = utf8(d, at, path);
            if (!sequence) map_code(font, cp, g);
        }
    }
}

}  // namespace

PsfFont read_psf(const std::string& path) {
    const std::vector<std::uint8_t> d = read_all(path);
    PsfFont font;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        const int mode = d[2];
        font.width = 8;
        font.height = d[3];
        font.bytes_per_row = 1;
        const std::size_t count = (mode & 1) ? 512 : 256;
        // Rows are one byte wide, so the height is also the glyph size in bytes.
        take_glyphs(font, d, 4, count, std::size_t(font.height), path);
        if (!(mode & 6)) throw std::runtime_error(path + ": the font has no Unicode table");
        psf1_table(font, d, 4 + count * std::size_t(font.height), path);
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        const std::uint32_t header = le32(d, 8);
        const std::uint32_t flags = le32(d, 12);
        const std::uint32_t count = le32(d, 16);
        const std::uint32_t size = le32(d, 20);
        font.height = int(le32(d, 24));
        font.width = int(le32(d, 28));
        // Rows are padded to whole bytes: a width of 12 takes 2.
        font.bytes_per_row = (font.width + 7) / 8;
        if (count == 0 || count > 65536 ||
            size != std::uint32_t(font.height * font.bytes_per_row)) {
            throw std::runtime_error(path + ": inconsistent PSF2 header");
        }
        // Glyph data starts where the header says it ends, so a header longer than 32 bytes is
        // stepped over.
        take_glyphs(font, d, header, count, size, path);
        if (!(flags & 1)) throw std::runtime_error(path + ": the font has no Unicode table");
        // The casts come first so that sum and product are not cut to 32 bits where size_t is
        // wider.
        psf2_table(font, d, std::size_t(header) + std::size_t(count) * size, path);
    } else {
        throw std::runtime_error(path + ": not a PSF console font");
    }
    return font;
}

}  // namespace fontgen
