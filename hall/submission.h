// What the hall reads in a submitted recording before and after its verifier has run it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hall {

constexpr std::size_t kMaxRecording = 256 * 1024;

// Why the body cannot be a recording (empty, binary, not UTF-8, `shot` lines), or nothing.
// The verifier judges the rest; this only keeps out what must never reach it.
std::optional<std::string> recording_problem(std::string_view body);

// A `# ticket HEX` comment and the seed of the `seed` line after it: the game it belongs to.
struct Ticket {
    std::string id;
    std::int64_t seed;
};
std::vector<Ticket> tickets_of(std::string_view body);

// What makes the games of a recording: its lines without the comments and blank lines, which
// change nothing a replay does (the carried table's `#` lines stay). Two recordings with the
// same lines are one, however they are annotated.
std::string played_lines(std::string_view body);

// A ticket id as the hall issues them: 32 lowercase hex digits.
bool is_ticket_id(std::string_view id);

// The name entry's rule for a name given with a submission: 1 to 10 characters of code page
// 437 (given as UTF-8), none that the table file cannot keep. The name as stored, or nothing.
std::optional<std::string> valid_name(std::string_view utf8);

}  // namespace hall
