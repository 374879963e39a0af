// The hall's reading of what a client sends and of what its verifier prints: never a crash,
// and whatever it lets through holds the rules the hall relies on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "hall/check_report.h"
#include "hall/submission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!hall::recording_problem(text)) {
        CHECK(!text.empty() && text.size() <= hall::kMaxRecording);
        for (unsigned char c : text) CHECK(c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        CHECK(text.find("\nshot ") == std::string_view::npos && text.rfind("shot ", 0) != 0);
    }
    for (const hall::Ticket& t : hall::tickets_of(text)) CHECK(hall::is_ticket_id(t.id));
    // What is played keeps no comment but the carried table's, and no blank line.
    std::string played = hall::played_lines(text);
    for (std::size_t at = 0; at < played.size();) {
        std::size_t end = played.find('\n', at);
        CHECK(end != std::string::npos);
        std::string_view line(played.data() + at, end - at);
        std::size_t first = line.find_first_not_of(" \t\r");
        CHECK(first != std::string_view::npos);
        line.remove_prefix(first);
        CHECK(line[0] != '#' || line.substr(0, 2) == "#|" || line.substr(0, 10) == "# DATA.BLS");
        at = end + 1;
    }
    if (auto name = hall::valid_name(text)) {
        CHECK(*name == text && !name->empty() && name->size() <= 40);
        CHECK(name->find(':') == std::string::npos && name->find('\n') == std::string::npos);
    }
    if (auto report = hall::parse_check_report(text)) {
        CHECK(report->sha256.size() == 64);
        for (const auto& g : report->games) CHECK(g.score >= 0 && g.ticks >= 0);
    }
    return 0;
}
