// Replacing a small file so that it is never found half written.
#pragma once

#include <cstddef>

namespace replace_file {

// Writes `size` bytes to a new temporary file beside `path` (its name with a unique
// ending of six letters or digits), flushes them to the disk and renames the result over
// `path`. A `path` that is a symbolic link is saved through it: the file it leads to is
// replaced, in its own directory, and the link stays. Any failure leaves `path` as it was and
// removes what was written; a `path` that exists but may not be written is left alone, as opening
// it for writing would have been refused. The new file keeps the old one's permissions.
bool replace(const char* path, const char* bytes, std::size_t size);

// Removes the temporary files that saves stopped between creating and renaming them left
// behind: plain files of ours named as replace() names them for `path`, of at most
// `max_size` bytes, untouched for a minute; a younger one may belong to
// another copy of the game saving at this moment.
void remove_leftovers(const char* path, std::size_t max_size);

// Tests only: called once the temporary file is flushed and closed, right before the rename.
void set_before_rename_hook(void (*hook)());

}  // namespace replace_file
