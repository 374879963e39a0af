#include "highscore/table.h"

#include <cstdio>
#include <cstring>

#include "highscore/table_text.h"
#include "platform/data_dir.h"
#include "platform/data_file.h"
#include "platform/replace_file.h"

score scores[10];

namespace {

// Kept: DATA.BLS keeps its old form and place: a relative name, in the working directory.
constexpr char kFileName[] = "DATA.BLS";

// Asked for (--user-data), the file lives in the per-user data directory instead; a
// replay or a recording reads the platform's copy.
std::FILE* open_table() {
    return data_file::open_for_reading(data_dir::available() ? data_dir::path(kFileName) : "");
}

}  // namespace

void loadhighscores() {
    for (score& entry : scores) {
        std::memset(entry.name, 0, sizeof entry.name);
        entry.points = 0;
    }
    // Binary bytes, with the DOS text-mode translation done by the reader, so every
    // system reads the same table.
    std::FILE* load_str = open_table();
    if (!load_str) return;
    table_text::read_table(load_str, scores);
    std::fclose(load_str);
}

void savehighscores() {
    char bytes[table_text::kMaxTableBytes];
    const std::size_t size = table_text::format_table(scores, bytes);
    // Mended: DATA.BLS is replaced atomically. The table used to be written over it in place,
    // so a failed or stopped write lost it; now a temporary file replaces it only when whole.
    // Failures stay silent, as before.
    if (data_file::keep_save(bytes, size)) return;
    if (!data_dir::available()) return;
    const std::string path = data_dir::path(kFileName);
    replace_file::replace(path.c_str(), bytes, size);
    // Mended: saves leave no temporary files behind. A save stopped between creating its
    // temporary file and the rename left DATA.BLS.XXXXXX for ever; each save now removes
    // those left by earlier runs, keeping any from the last minute.
    replace_file::remove_leftovers(path.c_str(), sizeof bytes);
}
