// Replacing a small file so that it is never found half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace replace_file {

// Writes `size` bytes to a new temporary file beside `path` (named by temp_name_of), flushes
// them to the disk and renames the result over `path`. A `path` that is a symbolic link is
// saved through it: the file its links lead to is replaced, in its own directory, and the links
// stay. Any failure leaves `path` as it was, removes what was written and gives false with
// `why` set: a file that may not be written, a chain of links that cannot be followed, or a
// place that holds something other than a plain file (a device, a pipe, a directory). The new
// file keeps the old one's permissions, or gets those a plain create gives.
bool replace(const char* path, const char* bytes, std::size_t size, std::string* why);

// Whether `name` is one that replace() gives its temporary files for a file named `target`.
bool temp_name_of(std::string_view name, std::string_view target);

// Removes the temporary files that saves stopped between creating and renaming them left
// behind: plain files of ours named as replace() names them for `path`, of at most
// `max_size` bytes, untouched for a minute; a younger one may belong to another copy of the
// game saving at this moment.
void remove_leftovers(const char* path, std::size_t max_size);

// Held while a save reads the stored table again and replaces it, so that two copies of the
// game saving at once take turns: a lock on the directory the file's links lead to (or a lock
// file beside the file where the directory cannot be opened, or where the system's locks do
// nothing: save_turns.h). A save waits a few seconds at most for it; where none can be had,
// one line says so and the save goes ahead. On the page it holds nothing: the browser's
// storage has the tabs take turns (platform/backends/web/web_files.cpp).
class Lock {
  public:
    explicit Lock(const char* path);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    // The directory opened (its descriptor); on Windows a mutex named for it (its handle).
    // None on the page, whose tabs take turns through the browser's storage instead.
    [[maybe_unused]] std::intptr_t held_ = -1;
    // The lock file taken through save_turns::LockFiles, to be given back.
    std::string lock_file_;
};

// Tests only: called once the temporary file is flushed and closed, right before the rename.
void set_before_rename_hook(void (*hook)());

}  // namespace replace_file
