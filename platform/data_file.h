// The high-score file as the platform hands it to the game. Normally the file itself; a
// replay or a script that carries its own table gives the game that table and keeps saves in
// memory, and a recording keeps a copy of what the game read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace data_file {

// Where the table lives: DATA.BLS in the working directory, or in the per-user data directory
// when asked (--user-data); "" when there is no directory for it.
std::string table_path();

// The bytes of the table file at `path`, at most kMaxBytes of them, read in binary; none when
// it is missing, not a plain file or `path` is empty (an empty file reads like a missing one).
// With a copy in use, the copy's bytes instead. What it gives is what this run has seen of the
// file.
std::string read_bytes(const std::string& path);

// The stored table read afresh at a save, after the platform's reread (where it keeps the
// file elsewhere, as the page does): `changed` gets its bytes when they are no longer what
// this run last read or saved (another copy of the game has saved since), and they are what
// this run has seen from now on. It stays empty before this run has read the file at all, and
// always with saves kept in memory or a copy not taken from the file. False, with `why` set, when
// the file is there but cannot be read: the save must leave it alone.
bool reread_stored(const std::string& path, std::optional<std::string>* changed, std::string* why);

// A save of the whole file: updates the copy when one is in use. True when the save stays
// in memory, so the file itself must be left alone.
bool keep_save(const char* bytes, std::size_t size);

// Whether saves stay in memory (a replay, a script that carries its table).
bool saves_in_memory();

// The file took these bytes: what this run has seen of it from now on.
void saved(const char* bytes, std::size_t size);

// From now on reads see a copy: `start`, or the file as the first read finds it. With
// `saves_in_memory`, saves never reach the file.
void use_copy(std::optional<std::string> start, bool saves_in_memory);

// The copy's bytes: the table as the first read found it, and as saves left it.
const std::string& copy();

// The file's bytes as this run last read or saved them; "" before it has read them at all.
std::string seen_bytes();

// Where saves kept in memory are written as well (--save-table); "" for nowhere.
void set_save_path(const std::string& path);
const std::string& save_path();

// Set by a platform that keeps the stored file elsewhere and mirrors it (the page: the
// browser's storage): brings the file up to date with the store before it is read again.
// It may wait; it is called only at a save.
void set_reread(void (*reread)());

// Set by the same platform: takes the saved file back to its store when a save ends,
// whichever way (the page's other tabs wait for their saves from the reread until then).
void set_after_save(void (*after_save)());

// One save of the table file, from its start to its end: calls the after-save hook last.
class SaveScope {
  public:
    SaveScope() = default;
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;
};

// A save of the table to `path` failed for `why`: says so on stderr, and shows the player for a
// few seconds where and why, and what to do, over the picture.
void save_failed(const std::string& path, const std::string& why);
// Tests only: the read call every read of the system's files goes through (null for the
// system's own; data_file_read.cpp).
using ReadCall = std::ptrdiff_t (*)(int fd, void* into, std::size_t size);
void set_read_call(ReadCall read);

// The game's reader reads no further than this; a copy need not hold more.
inline constexpr std::size_t kMaxBytes = 64 * 1024;

// The file is read as DOS text: a CR byte vanishes and a Ctrl-Z byte ends the data. Every
// reader of the table's bytes (the game's, a script's carried table) takes them by this rule.
enum class TextByte { Data, Dropped, End };
constexpr TextByte text_byte(char c) {
    if (c == 26) return TextByte::End;
    return c == 13 ? TextByte::Dropped : TextByte::Data;
}

}  // namespace data_file
