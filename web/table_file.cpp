// For the page's "Save DATA.BLS" link: the table in memory as the bytes savehighscores writes.
#include "highscore/table_text.h"

namespace {
// Ten lines of at most 47 bytes, and the 0 behind them (a name holds no 0 byte).
char bytes[10 * 48 + 1];
}  // namespace

extern "C" const char* bloxen_table_file() {
    std::size_t size = 0;
    for (const score& entry : scores) {
        size += table_text::format_line(entry, bytes + size, sizeof bytes - 1 - size);
    }
    bytes[size] = 0;
    return bytes;
}
