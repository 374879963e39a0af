// DATA.BLS as text: reading it the way a DOS text-mode stream did, and the form of one line.
#pragma once

#include <cstddef>
#include <string_view>

#include "highscore/table.h"
#include "platform/data_file.h"

namespace table_text {

// A DOS text-mode read stream over the file's bytes: every CR byte vanishes and a Ctrl-Z byte
// (26) ends the data.
class DosTextReader {
  public:
    explicit DosTextReader(std::string_view bytes) : bytes_(bytes) {}

    // Like fgets(buffer, size, stream): the characters up to and including the next LF, at
    // most size - 1 of them, then a 0. False when the data has ended before any character.
    // `*length` gets the number of characters, since a 0 byte in the file is data too.
    bool read_line(char* buffer, int size, int* length);

  private:
    int next();  // the next data byte, or -1 at the end of the data

    std::string_view bytes_;
    std::size_t at_ = 0;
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

// Fills the cleared `table` from the bytes of a DATA.BLS, as far as they go.
void read_table(std::string_view bytes, score (&table)[10]);

// The bytes of DATA.BLS for `table`; returns how many were written to `out`.
std::size_t format_table(const score (&table)[10], char (&out)[kMaxTableBytes]);

}  // namespace table_text
