// For the page's "Save DATA.BLS" link: the table in memory as the bytes savehighscores writes.
#include "highscore/table_text.h"

namespace {
// The table's bytes and the 0 behind them (a name holds no 0 byte).
struct {
    char table[table_text::kMaxTableBytes];
    char end = 0;
} bytes;
}  // namespace

extern "C" const char* bloxen_table_file() {
    const std::size_t size = table_text::format_table(scores, bytes.table);
    if (size < sizeof bytes.table) bytes.table[size] = 0;
    return bytes.table;
}
