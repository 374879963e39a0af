// The read of the stored table's bytes, as the program's file layer does it: the system's
// files (data_file_read.cpp), or the page's table in memory (backends/web/web_files.cpp).
#pragma once

#include <optional>
#include <string>

namespace data_file {

// The first kMaxBytes of the table stored at `path`, read in binary. None when there are none
// to read: `why` stays empty when there is no file there (which reads as an empty one), and
// says why otherwise (not a plain file, a file that may not be read, an I/O error).
std::optional<std::string> read_stored(const std::string& path, std::string* why);

}  // namespace data_file
