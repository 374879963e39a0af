// SHA-256, so that a checked recording is named by its bytes alike in every build.
#pragma once

#include <string>
#include <string_view>

namespace check {

// The digest of `bytes` as 64 lowercase hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace check
