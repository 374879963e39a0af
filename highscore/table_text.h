// DATA.BLS as text: reading it the way a DOS text-mode stream did, and the form of one line.
#pragma once

#include <cstddef>
#include <cstdio>

#include "highscore/table.h"
#include "platform/data_file.h"

namespace table_text {

// The game never writes more than a few hundred bytes; a file past this size is read no
// further, so a huge or endless file (a long run of CRs, say) cannot stall the start.
inline constexpr long kMaxBytesRead = long(data_file::kMaxBytes);

// A DOS text-mode read stream over a binary one: every CR byte vanishes and a Ctrl-Z byte
// (26) ends the data.
class DosTextReader {
  public:
    explicit DosTextReader(std::FILE* file) : file_(file) {}

    // Like fgets(buffer, size, stream): the characters up to and including the next LF, at
    // most size - 1 of them, then a 0. False when the data has ended before any character.
    // `*length` gets the number of characters, since a 0 byte in the file is data too.
    bool read_line(char* buffer, int size, int* length);

  private:
    int next();  // the next data byte, or EOF

    std::FILE* file_;
    long bytes_read_ = 0;
    bool ended_ = false;
};

// Fills `entry` from one line as read (`length` characters, LF included if there was one),
// using `number` (at least `length` + 1 characters) for the text of the points.
void parse_line(const char* line, int length, char* number, score* entry);

// atol over the leading part of `text`, clamped to the 32-bit range.
std::int32_t parse_points(const char* text);

// The bytes of one saved line, "%s:%li;\r\n" written through a DOS text-mode stream, so
// every LF becomes CR LF. Returns the number of bytes written to `out` (`size` >= 48).
std::size_t format_line(const score& entry, char* out, std::size_t size);

// The most bytes a saved table takes.
inline constexpr std::size_t kMaxTableBytes = 10 * 48;

// Fills the cleared `table` from a DATA.BLS stream opened in binary mode, as far as it goes.
void read_table(std::FILE* file, score (&table)[10]);

// The bytes of DATA.BLS for `table`; returns how many were written to `out`.
std::size_t format_table(const score (&table)[10], char (&out)[kMaxTableBytes]);

}  // namespace table_text
