#include "highscore/table.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "highscore/ranking.h"
#include "highscore/table_text.h"
#include "platform/data_file.h"
#include "platform/replace_file.h"

score scores[10];

namespace {

void clear(score (&table)[10]) {
    for (score& entry : table) {
        std::memset(entry.name, 0, sizeof entry.name);
        entry.points = 0;
    }
}

// Binary bytes, with the DOS text-mode translation done by the reader, so every system reads
// the same table.
void read_into(score (&table)[10], const std::string& path) {
    clear(table);
    table_text::read_table(data_file::read_bytes(path), table);
}

// Mended: a save keeps what another copy of the game saved. Each copy wrote back the table
// it had read at its start, so of two copies in one folder (or two tabs of the page) the
// later save dropped the other's new entries. When the file has changed since this run read
// or saved it, the table is read again and this run's new entries are ranked into it as a
// game's score always is. The bytes are the file's as the save found them, with --record
// too (it read its own copy of the run's start, and lost the other copy's entry).
void take_in_stored(const std::string& bytes) {
    score stored[10];
    clear(stored);
    table_text::read_table(bytes, stored);
    for (const score& entry : ranking::unsaved) {
        const int at = ranking::make_room(stored, entry.points);
        if (at >= 0) std::memcpy(stored[at].name, entry.name, sizeof entry.name);
    }
    std::memcpy(scores, stored, sizeof scores);
}

// Mended: a save that fails says so. It was silent, and the table on the screen showed a name
// the file never got; now one line tells why, the window shows where and why over the table,
// and the game goes on.
bool write_table(const std::string& path, const char* bytes, std::size_t size) {
    std::string why;
    if (replace_file::replace(path.c_str(), bytes, size, &why)) return true;
    data_file::save_failed(path, why);
    return false;
}

}  // namespace

void loadhighscores() {
    read_into(scores, data_file::table_path());
}

void savehighscores() {
    const data_file::SaveScope scope;
    const std::string path = data_file::table_path();
    // Mended: DATA.BLS is replaced atomically. The table used to be written over it in place,
    // so a failed or stopped write lost it; now a temporary file replaces it only when whole.
    std::optional<replace_file::Lock> lock;
    if (!path.empty() && !data_file::saves_in_memory()) lock.emplace(path.c_str());
    if (!path.empty()) {
        std::optional<std::string> stored;
        std::string why;
        if (!data_file::reread_stored(path, &stored, &why)) {
            // This run's entries stay unsaved, for the next save to try again.
            std::fprintf(stderr, "bloxen: the scores were not saved: %s\n", why.c_str());
            return;
        }
        if (stored) take_in_stored(*stored);
    }

    char bytes[table_text::kMaxTableBytes];
    const std::size_t size = table_text::format_table(scores, bytes);
    if (data_file::keep_save(bytes, size)) {
        ranking::unsaved.clear();
        if (!data_file::save_path().empty()) write_table(data_file::save_path(), bytes, size);
        return;
    }
    if (path.empty()) return;
    if (write_table(path, bytes, size)) {
        data_file::saved(bytes, size);
        ranking::unsaved.clear();
    }
    // Mended: saves leave no temporary files behind. A save stopped between creating its
    // temporary file and the rename left one for ever; each save now removes those left by
    // earlier runs, keeping any from the last minute.
    replace_file::remove_leftovers(path.c_str(), sizeof bytes);
}
