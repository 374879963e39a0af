// DATA.BLS reader: whatever the file holds, the names end within their field, and what was
// loaded saves and loads again to the same table, byte for byte the second time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/check.h"
#include "highscore/table_text.h"

namespace {

void load(const void* bytes, std::size_t size, score (&table)[10]) {
    std::memset(table, 0, sizeof table);
    table_text::read_table({static_cast<const char*>(bytes), size}, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    score first[10];
    load(data, size, first);
    for (const score& entry : first) {
        CHECK(std::memchr(entry.name, 0, sizeof entry.name) != nullptr);
        // A line ends at LF, CRs are dropped, Ctrl-Z ends the data, the name ends at ':'.
        CHECK(std::strpbrk(entry.name, "\n\r\x1a:") == nullptr);
    }
    char saved[table_text::kMaxTableBytes];
    const std::size_t saved_size = table_text::format_table(first, saved);
    score second[10];
    load(saved, saved_size, second);
    for (int i = 0; i < 10; ++i) {
        CHECK(std::strcmp(first[i].name, second[i].name) == 0);
        CHECK(first[i].points == second[i].points);
    }
    char again[table_text::kMaxTableBytes];
    CHECK(table_text::format_table(second, again) == saved_size);
    CHECK(std::memcmp(saved, again, saved_size) == 0);
    return 0;
}
