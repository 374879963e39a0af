// SHA-256, as lowercase hex: how the hall knows a recording it has seen.
#pragma once

#include <string>
#include <string_view>

namespace hall {

std::string sha256_hex(std::string_view bytes);

}  // namespace hall
