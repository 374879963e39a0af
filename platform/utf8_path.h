// The program's paths are UTF-8 strings on every system. A path of the C++ library made from
// a narrow string would take it in the library's own narrow encoding (on Windows byte by byte,
// so an accented user name came out as other letters): every conversion goes through here.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace utf8_path {

inline std::filesystem::path to_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The environment variable `name` (ASCII) in UTF-8; none when unset or empty. Windows keeps
// its environment in UTF-16.
inline std::optional<std::string> environment(const char* name) {
#ifdef _WIN32
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (!value || !*value) return std::nullopt;
    return of(std::filesystem::path(value));
#else
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
#endif
}

}  // namespace utf8_path
