// Recordings are kept deflated (zlib): they are text with long runs of the same lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hall {

std::string deflate_text(std::string_view text);
// The text again, or nothing when the bytes are not what deflate_text made of `size` bytes.
std::optional<std::string> inflate_text(std::string_view packed, std::size_t size);

}  // namespace hall
