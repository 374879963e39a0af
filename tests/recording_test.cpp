// Recording a desktop session and replaying it through the scripted mode: whole sessions are
// played in a child process against a desktop whose clock runs late by random amounts, and
// replayed in another; what the game saw in both must be the same, look for look.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/menu.h"
#include "highscore/table.h"
#include "platform/backends/backends.h"
#include "platform/backends/recorder.h"
#include "platform/bios_clock.h"
#include "platform/data_file.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/script_table.h"
#include "platform/us_keys.h"
#include "support/fixtures.h"

namespace {

using keyboard::word;

constexpr std::uint16_t kUp = word(72, 0), kDown = word(80, 0), kLeft = word(75, 0),
                        kRight = word(77, 0), kSpace = word(57, 32), kEnter = word(28, 13),
                        kEsc = word(1, 27), kBackspace = word(14, 8), kFaster = word(27, ']'),
                        kSlower = word(53, '/');

std::uint16_t letter(char c) {
    return word(us_keys::scan_code(c), c);
}

// The clock as the game last read it.
std::int32_t last_game_tick = 0;

// What the player does: press a key `gap_ms` after the last one, play a game with random
// keys until the game waits for a key (or `gap_ms` has gone by), or close the window.
struct Act {
    enum Kind { Press, Play, Close } kind;
    int gap_ms;
    std::uint16_t key = 0;
};

// The desktop as the game meets it: a real clock that every wake-up and every delay
// overshoots by a random amount, and a player on their own schedule.
class LateDesktop final : public Backend {
  public:
    struct Lateness {
        int wake_ms;   // at most this late out of a wait for a tick or a key
        int delay_ms;  // at most this late out of a delay
    };

    LateDesktop(std::uint32_t seed, std::int64_t start_ms, Lateness late, std::deque<Act> acts)
        : random_(seed), now_(start_ms), late_(late), acts_(std::move(acts)) {
        schedule(now_);
    }

    void present(Frame& frame) override { frame.clear_damage(); }

    void wait_for_keys(bool block) override {
        if (block) {
            // The game waits for a key: a game being played is over, and a player with
            // nothing more to do closes the window.
            if (!acts_.empty() && acts_.front().kind == Act::Play) next_act(now_);
            if (acts_.empty()) std::exit(0);
            run_to(std::max(now_, due_) + late(late_.wake_ms));
            return;
        }
        // The game read its clock just before it looked.
        const int lag = (bios_ticks() - last_game_tick + kTicksPerDay) % kTicksPerDay;
        most_lag_ = std::max(most_lag_, lag);
        const std::int64_t tick = bios_clock::first_ms_of_tick(bios_clock::ticks_elapsed(now_) + 1);
        run_to(std::min(tick, std::max(now_, due_)) + late(late_.wake_ms));
    }

    void delay(unsigned ms) override { run_to(now_ + ms + late(late_.delay_ms)); }

    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(now_); }

    void tone(unsigned /*hz*/) override {}

    std::uint32_t time_seed() override { return std::uint32_t(1700000000 + now_ / 1000); }

    void shutdown() override { std::ofstream("lag.txt") << most_lag_; }

  private:
    int late(int most) { return int(random_() % std::uint32_t(most + 1)); }

    // Real time passes to `end`, and the player acts on the way.
    void run_to(std::int64_t end) {
        while (!acts_.empty() && due_ <= end) {
            const Act act = acts_.front();
            if (act.kind == Act::Close) std::exit(0);
            keyboard::push(act.kind == Act::Play ? game_key() : act.key);
            const std::int64_t at = due_;
            if (act.kind == Act::Play) due_ += 20 + late(300);
            if (act.kind == Act::Press || due_ > play_end_) next_act(at);
        }
        now_ = std::max(now_, end);
    }

    void next_act(std::int64_t from) {
        acts_.pop_front();
        schedule(from);
    }

    // A press comes its gap after the last act; a game is played for at most its gap.
    void schedule(std::int64_t from) {
        if (acts_.empty()) return;
        due_ = from + acts_.front().gap_ms;
        if (acts_.front().kind == Act::Play) {
            play_end_ = due_;
            due_ = from + 300;
        }
    }

    std::uint16_t game_key() {
        static const std::uint16_t kKeys[] = {kDown,   kDown,  kDown, kDown,      kLeft,
                                              kRight,  kRight, kUp,   kSpace,     kFaster,
                                              kSlower, kLeft,  kLeft, letter('a')};
        return kKeys[random_() % std::size(kKeys)];
    }

    std::mt19937 random_;
    std::int64_t now_;
    Lateness late_;
    std::deque<Act> acts_;
    std::int64_t due_ = 0;
    std::int64_t play_end_ = 0;
    int most_lag_ = 0;
};

// Writes down everything the game sees, in order: every clock reading, every keystroke with
// the frame it was found on, every delay, tone and seed.
class Witness final : public Backend {
  public:
    Witness(std::unique_ptr<Backend> inner, const std::filesystem::path& log)
        : inner_(std::move(inner)), log_(std::fopen(log.c_str(), "w")) {}

    void present(Frame& frame) override { inner_->present(frame); }
    void wait_for_keys(bool block) override {
        inner_->wait_for_keys(block);
        if (keyboard::count() == 0) return;
        std::uint64_t hash = 14695981039346656037ull ^ std::uint64_t(screen_frame.background());
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            hash = (hash ^ screen_frame.pixels()[i]) * 1099511628211ull;
        }
        std::fprintf(log_, "found %d keys, frame %016llx\n", keyboard::count(),
                     static_cast<unsigned long long>(hash));
        std::fflush(log_);
    }
    void delay(unsigned ms) override {
        std::fprintf(log_, "delay %u\n", ms);
        inner_->delay(ms);
    }
    std::int32_t bios_ticks() override {
        const std::int32_t tick = inner_->bios_ticks();
        last_game_tick = tick;
        std::fprintf(log_, "tick %d\n", tick);
        return tick;
    }
    void tone(unsigned hz) override {
        std::fprintf(log_, "tone %u\n", hz);
        inner_->tone(hz);
    }
    std::uint32_t time_seed() override {
        const std::uint32_t seed = inner_->time_seed();
        std::fprintf(log_, "seed %u\n", seed);
        return seed;
    }
    void shutdown() override {
        std::fflush(log_);
        inner_->shutdown();
    }

  private:
    std::unique_ptr<Backend> inner_;
    std::FILE* log_;
};

// Runs the whole program (as main does) in a child in `dir` on the backend `make` gives.
int run_game(const std::filesystem::path& dir,
             const std::function<std::unique_ptr<Backend>()>& make) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(90);
        ::freopen("stderr.txt", "w", stderr);
        keyboard::reset();
        install_backend(make());
        std::atexit([] { backend().shutdown(); });
        loadhighscores();
        for (;;) {
            menu();
            wait_any_key();
            closegraph();
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

std::deque<Act> press(std::deque<Act> acts, int gap_ms, std::initializer_list<std::uint16_t> keys) {
    for (const std::uint16_t key : keys) acts.push_back({Act::Press, gap_ms, key});
    return acts;
}

struct Session {
    const char* name;
    std::uint32_t seed;
    const char* start;  // time of day as HH:MM:SS
    LateDesktop::Lateness late;
    std::deque<Act> acts;
    int status;         // of the recorded run
    int replay_status;  // of its replay
    bool saves;         // whether a game ended and the table was saved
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
    // Every screen: the table, the credits, a game, its name entry, the table again, "Exit".
    std::deque<Act> tour = press({}, 700, {kDown, kSpace, letter('x')});
    tour = press(tour, 500, {kDown, kDown, kSpace, kEnter, kSpace});
    tour.push_back({Act::Play, 60000});
    tour = press(tour, 900,
                 {letter('x'), letter('R'), letter('e'), letter('d'), kBackspace, letter('c'),
                  kEnter, kSpace, kDown, kDown, kDown});
    tour = press(tour, 300, {kSpace});

    // Two games back to back, keys fast enough to meet the cues, then the window closed.
    std::deque<Act> two = press({}, 200, {kSpace});
    two.push_back({Act::Play, 60000});
    two = press(two, 150, {kSpace, kEnter, kSpace, kSpace});
    two.push_back({Act::Play, 60000});
    two = press(two, 120, {letter('z'), kEnter, kSpace});
    two.push_back({Act::Close, 2500});

    // Escape in the middle of a game on a clock that often misses ticks.
    std::deque<Act> quit = press({}, 100, {kSpace, kFaster, kFaster, kSlower, kLeft, kLeft});
    quit.push_back({Act::Play, 4000});
    quit = press(quit, 100, {kEsc});

    return {
        {"tour", 1, "12:00:00", {20, 30}, tour, 0, 0, true},
        {"midnight", 2, "23:59:57", {40, 60}, two, 0, 3, true},
        {"late", 3, "08:30:00", {120, 150}, quit, 0, 0, false},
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
            auto desk = std::make_unique<LateDesktop>(s.seed, ms_of_day(s.start), s.late, s.acts);
            auto recorder = make_recorder(std::move(desk), "session.script", &error);
            return std::make_unique<Witness>(std::move(recorder), "seen.log");
        });
        ASSERT_EQ(recorded, s.status) << fixtures::read_file(dir / "desk" / "stderr.txt");

        const std::string script_text = fixtures::read_file(dir / "desk" / "session.script");
        const int replayed = run_game(dir / "replay", [&] {
            std::string error;
            std::optional<Script> script = parse_script(script_text, "session.script", &error);
            if (!script) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::exit(99);
            }
            data_file::use_copy(script->table, false);
            return std::make_unique<Witness>(make_script_backend(std::move(*script), ""),
                                             "seen.log");
        });
        EXPECT_EQ(replayed, s.replay_status) << fixtures::read_file(dir / "replay" / "stderr.txt");

        const std::string seen = fixtures::read_file(dir / "desk" / "seen.log");
        const std::string again = fixtures::read_file(dir / "replay" / "seen.log");
        EXPECT_GT(seen.size(), 1000u);
        EXPECT_TRUE(seen == again) << first_difference(seen, again);
        // The game's clock kept up with the real one, however late the desktop ran.
        EXPECT_LE(std::stoi(fixtures::read_file(dir / "desk" / "lag.txt")), 6);

        const std::string saved = fixtures::read_file(dir / "desk" / "DATA.BLS");
        EXPECT_EQ(saved != kTable, s.saves);
        EXPECT_EQ(fixtures::read_file(dir / "replay" / "DATA.BLS"), s.saves ? saved : kDecoy);

        // The program itself, from the command line, to the same end.
        const auto run = fixtures::run_bloxen(dir / "cli", script_text);
        EXPECT_EQ(run.status, s.replay_status) << run.err;
        EXPECT_EQ(fixtures::read_file(dir / "cli" / "DATA.BLS"), s.saves ? saved : kDecoy);
    }
}

}  // namespace
