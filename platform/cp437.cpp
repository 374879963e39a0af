/*
 * Translates between CP437 bytes, Unicode code points and UTF-8. The two tables give each byte's
 * symbol: to_unicode indexes them and from_unicode searches them backwards. nearest tries that
 * exact match first and then falls back on lookalike letters. decode_one checks and reads a single
 * UTF-8 character, and decode_utf8 repeats it over a whole string. No state is kept between calls.
 */
#include "platform/cp437.h"

#include <array>

namespace cp437 {
namespace {

// Graphic symbols shown for the control codes 0x00..0x1F and 0x7F.
constexpr std::array<char16_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Entry i belongs to byte 0x80 + i, so the order is the mapping in both directions.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Latin Extended-A (U+0100..U+017F), each as the letter CP437 has nearest: the bare letter,
// or the umlaut that stands for a double acute (Hungarian ő, ű); '?' for none.
constexpr char kExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOo\x99\x94Oo"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUu\x9A\x81UuWwYyYZzZzZzs";
// nearest indexes the string by cp - 0x100, so a letter too few would shift the rest or read past
// the end. For example U+0151 takes entry 0x51, which is byte 0x94, the o with umlaut.
static_assert(sizeof kExtendedA - 1 == 0x80);

// `code` is a CP437 byte, not a code point: 0x99 is the O with umlaut.
struct Near {
    char16_t cp;
    std::uint8_t code;
};

// Latin-1 letters CP437 lacks, and the signs keyboards type that it lacks too.
constexpr Near kNear[] = {
    {0x00C0, 'A'}, {0x00C1, 'A'},  {0x00C2, 'A'},  {0x00C3, 'A'},  {0x00C8, 'E'},  {0x00CA, 'E'},
    {0x00CB, 'E'}, {0x00CC, 'I'},  {0x00CD, 'I'},  {0x00CE, 'I'},  {0x00CF, 'I'},  {0x00D0, 'D'},
    {0x00D2, 'O'}, {0x00D3, 'O'},  {0x00D4, 'O'},  {0x00D5, 'O'},  {0x00D7, 'x'},  {0x00D8, 0x99},
    {0x00D9, 'U'}, {0x00DA, 'U'},  {0x00DB, 'U'},  {0x00DD, 'Y'},  {0x00E3, 'a'},  {0x00F0, 'd'},
    {0x00F5, 'o'}, {0x00F8, 0x94}, {0x00FD, 'y'},  {0x00B9, '1'},  {0x00B3, '3'},  {0x00A6, '|'},
    {0x0218, 'S'}, {0x0219, 's'},  {0x021A, 'T'},  {0x021B, 't'},  {0x1E9E, 0xE1}, {0x2013, '-'},
    {0x2014, '-'}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201C, '"'},  {0x201D, '"'},
    {0x201E, '"'}, {0x20AC, 'E'},
};

}  // namespace

std::uint8_t nearest(char32_t cp) {
    // 0 means no match, so U+0000 falls through the tables as well and still ends as 0.
    if (const std::uint8_t own = from_unicode(cp)) return own;
    if (cp >= 0x100 && cp < 0x180) {
        const char near = kExtendedA[cp - 0x100];
        return near == '?' ? 0 : static_cast<std::uint8_t>(near);
    }
    for (const Near& n : kNear) {
        if (n.cp == cp) return n.code;
    }
    return 0;
}

char32_t to_unicode(std::uint8_t code) {
    // Control codes come back as their pictures: 0x0D gives U+266A, not a carriage return. Code 0
    // stays U+0000.
    if (code < 0x20) return kLow[code];
    if (code == 0x7F) return 0x2302;
    if (code < 0x80) return code;
    return kHigh[code - 0x80];
}

std::uint8_t from_unicode(char32_t cp) {
    // ASCII, control characters included, maps to itself before any table is searched. So a
    // picture from the low table goes back to its control code, but U+000D also gives 0x0D.
    if (cp < 0x80) return std::uint8_t(cp);
    if (cp == 0x2302) return 0x7F;
    if (cp == 0x03B2) return 0xE1;  // Greek beta is drawn by the sharp s
    for (int i = 0; i < 128; ++i) {
        if (kHigh[i] == cp) return std::uint8_t(0x80 + i);
    }
    // This finds signs that sit among the control codes, such as U+00A7 at 0x15. Entry 0 is left
    // out because 0 is the answer for no match.
    for (int i = 1; i < 32; ++i) {
        if (kLow[i] == cp) return std::uint8_t(i);
    }
    return 0;
}

std::size_t decode_one(std::string_view text, std::size_t at, char32_t* cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    // The lead byte's top bits give the length: 110 is two bytes, 1110 three, 11110 four. A stray
    // continuation byte gets 0. The size check that follows must come before the loop reads those
    // bytes.
    const std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || at + len > text.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // starts as 2, becomes 0x82 and ends as 0x20AC.
    char32_t v = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (byte(k) & 0x3F);
    }
    // Each code point has one encoding, the shortest; surrogates are not characters.
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 would decode to 0, below the 0x80 that two bytes must reach, so it is refused. `*cp`
    // is left untouched on every failure.
    if (v < kLeast[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t len = decode_one(text, i, &cp);
        out.push_back(len == 0 ? 0xFFFD : cp);
        // A bad byte is stepped over alone, so the next character is not lost: E2 82 41 gives
        // U+FFFD twice, then "A".
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string to_utf8(std::string_view cp437_text) {
    std::string out;
    for (char ch : cp437_text) {
        const std::uint8_t code = static_cast<std::uint8_t>(ch);
        // Codes below 0x80 bypass to_unicode so that a newline stays a newline instead of becoming
        // U+25D9.
        const char32_t cp = code < 0x80 ? code : to_unicode(code);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            // Byte 0x82 is U+00E9 and comes out as C3 A9. Three bytes are the most needed, since
            // the table entries are 16 bits wide.
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace cp437
