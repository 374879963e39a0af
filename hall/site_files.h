// The game's page the hall serves: only files whose real place is inside its folder, so a
// link in it never serves the rest of the machine.
#pragma once

#include <filesystem>
#include <string>

namespace hall {

// url_path: the request's decoded path. False when it names a file (or a folder's index)
// whose real place is outside site_real, itself a canonical path.
bool inside_site(const std::filesystem::path& site_real, const std::string& url_path);

}  // namespace hall
