/*
 * Packs text with zlib at its highest level and unpacks it to a size the caller must have kept.
 */
#include "hall/compress.h"

#include <zlib.h>

namespace hall {

std::string deflate_text(std::string_view text) {
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    // Failure gives an empty string, which no successful result can be, as zlib output has a
    // header.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9) != Z_OK)
        return {};
    packed.resize(size);
    return packed;
}

std::optional<std::string> inflate_text(std::string_view packed, std::size_t size) {
    std::string text(size, '\0');
    uLongf got = uLongf(size);
    // Longer text overruns the buffer and fails; shorter text fails the size test.
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &got,
                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        got != size)
        return std::nullopt;
    return text;
}

}  // namespace hall
