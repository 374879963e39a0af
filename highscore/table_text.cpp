#include "highscore/table_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace table_text {

namespace {

constexpr int kLf = 10;
constexpr int kCr = 13;

bool is_c_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int DosTextReader::next() {
    while (!ended_) {
        const data_file::TextByte kind =
            at_ == bytes_.size() ? data_file::TextByte::End : data_file::text_byte(bytes_[at_]);
        if (kind == data_file::TextByte::End) {
            ended_ = true;
        } else if (kind == data_file::TextByte::Data) {
            return static_cast<unsigned char>(bytes_[at_++]);
        } else {
            ++at_;
        }
    }
    return -1;
}

bool DosTextReader::read_line(char* buffer, int size, int* length) {
    int n = 0;
    while (n < size - 1) {
        const int c = next();
        if (c < 0) break;
        buffer[n++] = char(c);
        if (c == kLf) break;
    }
    buffer[n] = 0;
    *length = n;
    return n > 0;
}

std::int32_t parse_points(const char* text) {
    while (is_c_space(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // Counted towards the limit of the sign, so no digit string can overflow.
    const std::int64_t limit = negative ? -std::int64_t(INT32_MIN) : INT32_MAX;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > limit) value = limit;
    }
    return std::int32_t(negative ? -value : value);
}

// Mended: broken lines in DATA.BLS give sane entries; none can crash or overrun a field:
// - no ':' at all: the whole line (without its LF) is the name, points 0;
// - no ';' behind the ':': the number runs to the end of the line;
// - more than ten characters before the ':': the first ten are the name;
// - a 0 byte: it ends the name or the number there, as in any C string;
// - a number beyond 32 bits: clamped to the nearest 32-bit value;
// - more than 29 characters before the LF: the reader hands out the rest as the next line.
void parse_line(const char* line, int length, char* number, score* entry) {
    int end = length;
    if (end > 0 && line[end - 1] == kLf) --end;
    const void* found = std::memchr(line, ':', std::size_t(end));
    const int colon = found ? int(static_cast<const char*>(found) - line) : end;

    const int name_length = colon < 10 ? colon : 10;
    std::memcpy(entry->name, line, std::size_t(name_length));
    entry->name[name_length] = 0;

    int n = 0;
    if (found) {
        for (int j = colon + 1; j < end && line[j] != ';'; ++j) number[n++] = line[j];
    }
    number[n] = 0;
    entry->points = parse_points(number);
}

// Kept: DATA.BLS keeps its old form and place: "\r\n" in the text goes out as CR CR LF, as
// the DOS text mode wrote it.
std::size_t format_line(const score& entry, char* out, std::size_t size) {
    char text[40];
    const int n =
        std::snprintf(text, sizeof text, "%.10s:%" PRId32 ";\r\n", entry.name, entry.points);
    std::size_t written = 0;
    for (int j = 0; j < n && written + 2 <= size; ++j) {
        if (text[j] == kLf) out[written++] = char(kCr);
        out[written++] = text[j];
    }
    return written;
}

void read_table(std::string_view bytes, score (&table)[10]) {
    DosTextReader text(bytes);
    // Mended: broken lines in DATA.BLS give sane entries: a line is read 29 characters at a
    // time, and the reader stops at its limit.
    char temp[31];
    char temp2[31];
    for (score& entry : table) {
        int length = 0;
        if (!text.read_line(temp, 30, &length)) break;
        parse_line(temp, length, temp2, &entry);
    }
}

std::size_t format_table(const score (&table)[10], char (&out)[kMaxTableBytes]) {
    std::size_t size = 0;
    for (const score& entry : table) size += format_line(entry, out + size, sizeof out - size);
    return size;
}

}  // namespace table_text
