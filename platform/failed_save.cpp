// The word of a save that failed: one line on stderr, and on the screen over the table for a
// player who started the game from a launcher and sees no terminal.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/backend.h"
#include "platform/data_dir.h"
#include "platform/data_file.h"
#include "platform/file_links.h"
#include "platform/utf8_path.h"

namespace data_file {

void save_failed(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "bloxen: the scores were not saved: %s\n", why.c_str());
    // The folder by its whole name: "." says nothing to one who did not choose it.
    std::string ignored;
    const std::string target = file_links::target(path, &ignored).value_or(path);
    std::error_code ec;
    std::filesystem::path folder =
        std::filesystem::absolute(utf8_path::to_path(file_links::directory_of(target)), ec)
            .lexically_normal();
    if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    // The cause without the names before it ("cannot make a file in ...: Permission denied").
    const std::size_t colon = why.rfind(": ");
    std::string text = "Scores not saved in " + (ec ? target : utf8_path::of(folder)) + ":\n" +
                       (colon == std::string::npos ? why : why.substr(colon + 2));
    // In the working directory, the way out is the player's own data directory.
    if (data_dir::path("DATA.BLS") == "DATA.BLS" && data_dir::available())
        text += "\nStart bloxen with --user-data to keep them";
    if (backend_installed()) backend().say(text);
}

}  // namespace data_file
