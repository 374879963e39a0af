#include "platform/backends/web/web_files.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/data_file.h"
#include "platform/data_file_read.h"
#include "platform/replace_file.h"

namespace web_files {

namespace {
std::optional<std::string> the_table;
}  // namespace

const std::optional<std::string>& table() {
    return the_table;
}

void set_table(std::string bytes) {
    the_table = std::move(bytes);
}

}  // namespace web_files

// In memory a save is whole at once: no temporary file, no sync, no links to follow. Two tabs
// take turns through the store instead (web/store.js): its lock is taken by the read before a
// save (data_file::set_reread) and given back once the saved table is stored.
namespace replace_file {

bool replace(const char* /*path*/, const char* bytes, std::size_t size, std::string* /*why*/) {
    web_files::set_table(std::string(bytes, size));
    return true;
}

void remove_leftovers(const char* /*path*/, std::size_t /*max_size*/) {}

Lock::Lock(const char* /*path*/) {}

Lock::~Lock() {}

}  // namespace replace_file

namespace data_file {

std::optional<std::string> read_stored(const std::string& /*path*/, std::string* /*why*/) {
    return web_files::table();
}

// The page's one place for the table is the browser's storage: the words name it, where the
// system's files name the folder.
void save_failed(const std::string& /*path*/, const std::string& why) {
    std::fprintf(stderr, "bloxen: the scores were not saved: %s\n", why.c_str());
    if (backend_installed()) backend().say("Scores not saved in the browser's storage:\n" + why);
}

}  // namespace data_file
