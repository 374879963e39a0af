// The page's file layer: its one file, DATA.BLS, held in memory, which web_storage.cpp brings
// in from the browser's storage and takes back there. The interfaces the game saves through
// (replace_file.h, data_file::save_failed, data_file_read.h) are implemented over it, in
// place of the system's files the native and node programs have (bloxen_files).
#pragma once

#include <optional>
#include <string>

namespace web_files {

// The table as the page holds it: the stored one, or what this page's saves left; none
// before either.
const std::optional<std::string>& table();
void set_table(std::string bytes);

}  // namespace web_files
