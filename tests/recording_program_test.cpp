// Recording a desktop session and replaying it through the scripted mode: whole sessions are
// played in a child process against a desktop whose clock runs late by random amounts, and
// replayed in another; what the game saw in both must be the same, look for look, and a check
// of the recording finds the games the game played.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backends/backends.h"
#include "platform/backends/desktop/desktop_backend.h"
#include "platform/backends/record/recorder.h"
#include "platform/backends/script/script.h"
#include "platform/backends/script/script_table.h"
#include "platform/data_file.h"
#include "support/check_run.h"
#include "support/fixtures.h"
#include "support/game_witness.h"
#include "support/late_desktop.h"

namespace {

using fixtures::Act;
using fixtures::key;
using fixtures::LateClocks;
using fixtures::LateHost;
using fixtures::letter;
using fixtures::run_game;
using fixtures::Witness;
using namespace usb;

// `text` replayed headless in `dir` as a script (its carried table in memory), every look
// witnessed into dir/seen.log: the exit status.
int replay_witnessed(const std::filesystem::path& dir, const std::string& text, const char* name) {
    return run_game(dir, [&] {
        std::string error;
        std::optional<Script> script = parse_script(text, name, &error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(99);
        }
        data_file::use_copy(script->table, false);
        return std::make_unique<Witness>(make_script_backend(std::move(*script), ""), "seen.log");
    });
}

// The first line where two witness logs part, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        if (!ga && !gb) return "none";
        if (!ga || !gb || la != lb) {
            return "line " + std::to_string(n) + ": '" + (ga ? la : "(end)") + "' vs '" +
                   (gb ? lb : "(end)") + "'";
        }
    }
}

// The values of `key` in a line of JSON, in order (the check's names hold no comma).
std::vector<std::string> values_of(const std::string& json, const std::string& key) {
    std::vector<std::string> values;
    const std::string mark = "\"" + key + "\":";
    for (std::size_t at = json.find(mark); at != std::string::npos; at = json.find(mark, at)) {
        at += mark.size();
        values.push_back(json.substr(at, json.find_first_of(",}", at) - at));
    }
    return values;
}

struct Session {
    const char* name;
    std::uint32_t seed;
    const char* start;      // time of day as HH:MM:SS
    int most_late_ms;       // of every wake-up of the window
    std::uint32_t seconds;  // the seed clock stopped there, or 0
    std::deque<Act> acts;
    int status;                      // of the recorded run
    int replay_status;               // of its replay
    bool saves;                      // whether a game ended and the table was saved
    std::vector<std::string> names;  // each game's name as a check finds it, in JSON
    bool pipe = false;               // the recording goes through a pipe, which cannot seek
};

std::int64_t ms_of_day(const char* hms) {
    int h = 0, m = 0, s = 0;
    std::sscanf(hms, "%d:%d:%d", &h, &m, &s);
    return ((h * 60 + m) * 60 + s) * std::int64_t(1000);
}

// A table that any game enters: its tenth entry is below 0.
const std::string kTable =
    "Ann:900;\r\r\nBob:800;\r\r\nCy:700;\r\r\nDee:600;\r\r\nEve:500;\r\r\nFay:400;\r\r\n"
    "Gus:300;\r\r\nHal:200;\r\r\nIda:100;\r\r\nJo:-5;\r\r\n";

const std::string kDecoy = "Zed:99999;\r\r\n";

std::vector<Session> sessions() {
    const Act space = key(0, kSpace, " ");
    // Every screen: the table, the credits, a game, its name entry, the table again, "Exit".
    std::deque<Act> tour = {key(700, kDown), space, key(700, letter('x'), "x"), key(500, kDown),
                            key(500, kDown), space, key(500, kEnter),           space};
    tour.push_back({Act::Play, 60000});
    for (const Act& a :
         {key(0, letter('x'), "x"), key(0, letter('r'), "R", true), key(0, letter('e'), "e"),
          key(0, letter('d'), "d"), key(0, kBackspace), key(0, letter('c'), "c"), key(0, kEnter),
          space, key(0, kDown), key(0, kDown), key(0, kDown), space}) {
        tour.push_back(a);
        tour.back().gap_ms = 900;
    }

    // Two games back to back, keys fast enough to meet the cues, then the window closed.
    std::deque<Act> two = {space};
    two.push_back({Act::Play, 60000});
    for (const Act& a : {space, key(0, kEnter), space, space}) two.push_back(a);
    two.push_back({Act::Play, 60000});
    for (const Act& a : {key(0, kZ, "z"), key(0, kEnter), space}) two.push_back(a);
    two.push_back({Act::Close, 2500});

    // Escape in the middle of a game on a clock that often misses ticks.
    std::deque<Act> quit = {space,
                            key(0, kRightBracket, "]"),
                            key(0, kRightBracket, "]"),
                            key(0, kSlash, "/"),
                            key(0, kLeft),
                            key(0, kLeft)};
    quit.push_back({Act::Play, 4000});
    quit.push_back(key(0, kEscape));

    // Seed 3 brings a bar, a square, a bar, then a piece that these keys lay to fill the bottom
    // row: a cue in the middle of a game, on a clock that runs late.
    std::deque<Act> rows = {space, key(0, kUp)};
    for (const auto& [usage, count] : {std::pair{kLeft, 5},
                                       {kDown, 1},
                                       {kLeft, 4},
                                       {kDown, 1},
                                       {kLeft, 2},
                                       {kDown, 1},
                                       {kUp, 3},
                                       {kRight, 2},
                                       {kDown, 1}}) {
        for (int n = 0; n < count; ++n) rows.push_back(key(0, usage));
    }
    rows.push_back({Act::Play, 6000});
    rows.push_back({Act::Kill, 0});

    for (auto* acts : {&tour, &two, &quit, &rows}) {
        for (Act& a : *acts) {
            if (a.kind == Act::Press && a.gap_ms == 0) a.gap_ms = 200;
        }
    }
    return {
        {"tour", 1, "12:00:00", 25, 0, tour, 0, 0, true, {"\"xRec\""}},
        {"midnight", 2, "23:59:57", 50, 0, two, 0, 3, true, {"\"z\""}, true},
        {"late", 3, "08:30:00", 130, 0, quit, 0, 0, false, {"null"}},
        {"rows", 4, "17:45:00", 90, 3, rows, 128 + SIGKILL, 3, false, {"null"}},
    };
}

TEST(Recording, ReplaysEveryLookOfWholeSessionsExactly) {
    for (const Session& s : sessions()) {
        SCOPED_TRACE(s.name);
        const auto dir = fixtures::temp_dir(std::string("recording-") + s.name);
        std::filesystem::create_directories(dir / "desk");
        std::filesystem::create_directories(dir / "replay");
        std::filesystem::create_directories(dir / "cli");
        { std::ofstream(dir / "desk" / "DATA.BLS", std::ios::binary) << kTable; }
        // The replays find a table of their own, which the recording's must override.
        for (const char* where : {"replay", "cli"}) {
            std::ofstream(dir / where / "DATA.BLS", std::ios::binary) << kDecoy;
        }

        const int recorded = run_game(dir / "desk", [&] {
            data_file::use_copy(std::nullopt, false);
            std::string error;
            static LateClocks clocks(ms_of_day(s.start), s.seconds);
            auto host = std::make_unique<LateHost>(clocks, s.seed, s.most_late_ms, s.acts);
            auto desk = std::make_unique<desktop::DesktopBackend>(std::move(host), clocks,
                                                                  desktop::Options{});
            auto recorder =
                s.pipe ? make_recorder(std::move(desk), ::popen("cat > session.script", "w"))
                       : make_recorder(std::move(desk), "session.script", &error);
            return std::make_unique<Witness>(std::move(recorder), "seen.log");
        });
        ASSERT_EQ(recorded, s.status) << fixtures::read_file(dir / "desk" / "stderr.txt");

        const std::string script_text = fixtures::read_file(dir / "desk" / "session.script");
        const int replayed = replay_witnessed(dir / "replay", script_text, "session.script");
        EXPECT_EQ(replayed, s.replay_status) << fixtures::read_file(dir / "replay" / "stderr.txt");

        const std::string seen = fixtures::read_file(dir / "desk" / "seen.log");
        const std::string again = fixtures::read_file(dir / "replay" / "seen.log");
        EXPECT_GT(seen.size(), 1000u);
        EXPECT_TRUE(seen == again) << first_difference(seen, again);
        // Each game seeds from the desktop's seconds, as it would unrecorded, through a pipe
        // too (which cannot take a seed line in later), never from the script's default.
        std::istringstream lines(seen);
        int games = 0;
        std::vector<std::string> seeds;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("seed ", 0) != 0) continue;
            ++games;
            seeds.push_back(line.substr(5));
            const unsigned long seed = std::stoul(line.substr(5));
            if (s.seconds) {
                EXPECT_EQ(seed, s.seconds);
            } else {
                EXPECT_GE(seed, 1700000000ul);
            }
        }
        EXPECT_GT(games, 0);
        // The game's clock kept up with the real one, however late the desktop ran: at a look
        // it is behind by no more than the lateness of a delay and of a few wake-ups.
        EXPECT_LE(std::stoi(fixtures::read_file(dir / "desk" / "lag.txt")),
                  3 + 3 * s.most_late_ms / 55);

        const std::string saved = fixtures::read_file(dir / "desk" / "DATA.BLS");
        EXPECT_EQ(saved != kTable, s.saves);
        EXPECT_EQ(fixtures::read_file(dir / "replay" / "DATA.BLS"), s.saves ? saved : kDecoy);

        // The program itself, from the command line, to the same end: the table the games
        // left goes where it is asked to go, and the player's DATA.BLS stays as it was.
        const auto run = fixtures::run_bloxen(dir / "cli", script_text, "--save-table kept.bls");
        EXPECT_EQ(run.status, s.replay_status) << run.err;
        EXPECT_EQ(fixtures::read_file(dir / "cli" / "DATA.BLS"), kDecoy);
        EXPECT_EQ(std::filesystem::exists(dir / "cli" / "kept.bls"), s.saves);
        if (s.saves) {
            EXPECT_EQ(fixtures::read_file(dir / "cli" / "kept.bls"), saved);
        }

        std::filesystem::create_directories(dir / "check" / "home");
        std::ofstream(dir / "check" / "session.script", std::ios::binary) << script_text;
        const fixtures::CheckRun checked = fixtures::run_check(dir / "check", "session.script");
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(values_of(checked.out, "seed"), seeds) << checked.out;
        EXPECT_EQ(values_of(checked.out, "name"), s.names) << checked.out;
        // Played by a person: plausible once every game has ended, over midnight too.
        EXPECT_EQ(values_of(checked.out, "plausible"),
                  std::vector<std::string>{s.saves ? "true" : "false"});
    }
}

}  // namespace

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A disk that fills up part-way (a file size limit, as a full disk stops a write): the
// recording keeps whole lines up to there and stops, the game plays on, and the cut recording
// replays to its end.
TEST(Recording, ADiskThatFillsKeepsWholeLinesAndTheGameGoesOn) {
    const Session tour = sessions()[0];
    const auto record = [&](const std::filesystem::path& dir, long limit) {
        std::filesystem::create_directories(dir);
        { std::ofstream(dir / "DATA.BLS", std::ios::binary) << kTable; }
        return run_game(dir, [&] {
            data_file::use_copy(std::nullopt, false);
            if (limit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_FSIZE, &size);
            }
            static LateClocks clocks(ms_of_day(tour.start), tour.seconds);
            auto host = std::make_unique<LateHost>(clocks, tour.seed, tour.most_late_ms, tour.acts);
            auto desk = std::make_unique<desktop::DesktopBackend>(std::move(host), clocks,
                                                                  desktop::Options{});
            std::string error;
            return make_recorder(std::move(desk), "session.script", &error);
        });
    };
    const auto base = fixtures::temp_dir("recording-cut");
    ASSERT_EQ(record(base / "whole", 0), 0);
    const std::string whole = fixtures::read_file(base / "whole" / "session.script");
    const std::vector<std::string> whole_lines = lines_of(whole);
    ASSERT_GT(whole.size(), 2000u);

    for (const int eighths : {2, 3, 5, 7}) {
        const long limit = long(whole.size()) * eighths / 8;
        SCOPED_TRACE("cut at " + std::to_string(limit) + " of " + std::to_string(whole.size()));
        const auto dir = base / ("cut" + std::to_string(eighths));
        EXPECT_EQ(record(dir, limit), 0);
        const std::string err = fixtures::read_file(dir / "stderr.txt");
        EXPECT_EQ(err,
                  "bloxen: cannot write the recording session.script: File too large; it ends "
                  "here\n");
        const std::string cut = fixtures::read_file(dir / "session.script");
        ASSERT_FALSE(cut.empty());
        EXPECT_LE(long(cut.size()), limit);
        EXPECT_EQ(cut.back(), '\n');
        // Line for line the whole recording's, but for the date in the first line and the
        // count of the last `wait`, which the whole one counted further.
        const std::vector<std::string> cut_lines = lines_of(cut);
        for (std::size_t i = 1; i + 1 < cut_lines.size(); ++i) {
            ASSERT_EQ(cut_lines[i], whole_lines[i]) << "line " << i + 1;
        }
        const auto replay = fixtures::run_bloxen(dir, cut);
        EXPECT_EQ(replay.status, 3) << replay.err;
        EXPECT_EQ(replay.err, "script ended\n");
    }
}

// Kept in memory and begun anew at every return to the menu, as the page and the hall's sender
// keep it: each piece replays on its own, from the table the games before it left, and the
// game sees in its replay what it saw from that return on, look for look.
TEST(Recording, InMemoryEachReturnToTheMenuBeginsARecordingThatReplaysOnItsOwn) {
    const Session tour = sessions()[0];  // the table, the credits, a game, its table, "Exit"
    const auto dir = fixtures::temp_dir("recording-memory");
    std::filesystem::create_directories(dir / "desk");
    { std::ofstream(dir / "desk" / "DATA.BLS", std::ios::binary) << kTable; }
    const int recorded = run_game(dir / "desk", [&] {
        data_file::use_copy(std::nullopt, false);
        static LateClocks clocks(ms_of_day(tour.start), tour.seconds);
        auto host = std::make_unique<LateHost>(clocks, tour.seed, tour.most_late_ms, tour.acts);
        auto desk =
            std::make_unique<desktop::DesktopBackend>(std::move(host), clocks, desktop::Options{});
        static MemoryRecording book;
        auto recorder = make_memory_recorder(std::move(desk), book, [](const MemoryRecording& r) {
            static int pieces = 0;
            std::ofstream("piece" + std::to_string(++pieces), std::ios::binary) << r.text;
            if (r.game) std::ofstream("game" + std::to_string(pieces));
            return true;
        });
        return std::make_unique<Witness>(std::move(recorder), "seen.log");
    });
    ASSERT_EQ(recorded, tour.status) << fixtures::read_file(dir / "desk" / "stderr.txt");

    // The session's log in the parts between its returns to the menu.
    const std::string seen = fixtures::read_file(dir / "desk" / "seen.log");
    std::vector<std::string> parts(1);
    for (const std::string& line : lines_of(seen)) {
        parts.back() += line + "\n";
        if (line == "graphics closed") parts.emplace_back();
    }
    ASSERT_EQ(parts.size(), 4u);
    std::string table = kTable;
    for (std::size_t n = 1; n < parts.size(); ++n) {
        SCOPED_TRACE("piece " + std::to_string(n));
        const std::string name = std::to_string(n);
        const std::string piece = fixtures::read_file(dir / "desk" / ("piece" + name));
        // Only the third holds a game.
        EXPECT_EQ(std::filesystem::exists(dir / "desk" / ("game" + name)), n == 3);
        const auto replay_dir = dir / ("replay" + name);
        std::filesystem::create_directories(replay_dir);
        const int replayed = replay_witnessed(replay_dir, piece, "piece.script");
        EXPECT_EQ(replayed, 3) << fixtures::read_file(replay_dir / "stderr.txt");
        // Its replay sees what the session saw up to the next return to the menu.
        const std::string again = fixtures::read_file(replay_dir / "seen.log");
        const std::string upto = again.substr(0, again.rfind("graphics closed\n") + 16);
        EXPECT_TRUE(upto == parts[n - 1]) << first_difference(upto, parts[n - 1]);
        // It starts from the table the pieces before it left, and leaves the next one's.
        EXPECT_NE(piece.find(script_table::block(table)), std::string::npos);
        const auto run = fixtures::run_bloxen(replay_dir, piece, "--save-table kept.bls");
        EXPECT_EQ(run.status, 3) << run.err;
        if (std::filesystem::exists(replay_dir / "kept.bls")) {
            table = fixtures::read_file(replay_dir / "kept.bls");
        }
    }
    EXPECT_EQ(table, fixtures::read_file(dir / "desk" / "DATA.BLS"));
    EXPECT_NE(table, kTable);
}

TEST(Recording, AFileThatCannotBeWrittenIsSaidAndTheGameGoesOn) {
    const auto dir = fixtures::temp_dir("recording-full");
    const Session quit = sessions()[2];
    const int status = run_game(dir, [&] {
        static LateClocks clocks(ms_of_day(quit.start), 0);
        auto host = std::make_unique<LateHost>(clocks, quit.seed, 0, quit.acts);
        auto desk =
            std::make_unique<desktop::DesktopBackend>(std::move(host), clocks, desktop::Options{});
        std::string error;
        return make_recorder(std::move(desk), "/dev/full", &error);
    });
    EXPECT_EQ(status, 0);  // the game's own Escape
    const std::string err = fixtures::read_file(dir / "stderr.txt");
    const std::string line =
        "bloxen: cannot write the recording /dev/full: No space left on device; it ends here\n";
    EXPECT_EQ(err, line);

    // No file at all can be made: the program says so before it starts.
    std::string error;
    EXPECT_FALSE(make_recorder(nullptr, (dir / "no" / "such.script").string(), &error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
}
