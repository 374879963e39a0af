// Recording a desktop session and replaying it through the scripted mode: whole sessions are
// played in a child process against a desktop whose clock runs late by random amounts, and
// replayed in another; what the game saw in both must be the same, look for look.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <climits>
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
#include "platform/backends/desktop_backend.h"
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

// What the player does: press a key `gap_ms` after the last act, play a game with random
// keys until the game waits for a key (or for at most `gap_ms`), or close the window.
struct Act {
    enum Kind { Press, Play, Close, Kill } kind;
    int gap_ms;
    int usage = 0;          // USB usage of the key
    const char* text = "";  // what it types
    bool shift = false;
};

Act key(int gap_ms, int usage, const char* text = "", bool shift = false) {
    return {Act::Press, gap_ms, usage, text, shift};
}

// USB usages of the keys the player uses.
enum Usage : int {
    kA = 4,
    kC = 6,
    kD = 7,
    kE = 8,
    kR = 21,
    kX = 27,
    kZ = 29,
    kEnter = 40,
    kEsc = 41,
    kBackspace = 42,
    kSpace = 44,
    kRightBracket = 48,
    kSlash = 56,
    kRight = 79,
    kLeft = 80,
    kDown = 81,
    kUp = 82,
};

// The clock as the game last read it, and whether it is looking for a key without waiting
// for one (it read the clock just before).
std::int32_t last_game_tick = 0;
bool game_looks = false;

constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

class LateClocks final : public desktop::Clocks {
  public:
    LateClocks(std::int64_t day_ms, std::uint32_t seconds) : day_ms_(day_ms), seconds_(seconds) {}
    std::int64_t steady_ns() override { return now_ms * 1000000; }
    std::int64_t ms_since_midnight() override { return (day_ms_ + now_ms) % kDayMs; }
    // A clock stopped at `seconds`, if given, for a game whose pieces are known.
    std::uint32_t seconds() override {
        return seconds_ ? seconds_ : std::uint32_t(1700000000 + now_ms / 1000);
    }
    std::int64_t now_ms = 0;

  private:
    std::int64_t day_ms_;
    std::uint32_t seconds_;
};

// A window whose every wait ends late by a random amount (so delays run late and ticks go
// by unseen), with a player on their own schedule sending key events.
class LateHost final : public desktop::Host {
  public:
    LateHost(LateClocks& clocks, std::uint32_t seed, int most_late_ms, std::deque<Act> acts)
        : clocks_(clocks), random_(seed), most_late_(most_late_ms), acts_(std::move(acts)) {
        schedule(0);
    }

    bool next_event(desktop::Event& event, int timeout_ms) override {
        // A wait without end, or a long one, is the game waiting for a key: a game being
        // played is over, and a player with nothing left to do closes the window.
        if (game_looks) note_lag();
        if (timeout_ms < 0 || timeout_ms > 1000) {
            if (!acts_.empty() && acts_.front().kind == Act::Play) next_act(clocks_.now_ms);
            if (acts_.empty()) acts_.push_back({Act::Close, 0});
            if (events_.empty() && acts_.front().kind == Act::Close) schedule(clocks_.now_ms);
        }
        // Only a wait ends late; a look at what is there takes no time.
        if (timeout_ms != 0 && (events_.empty() || events_.front().first > clocks_.now_ms)) {
            std::int64_t wake = timeout_ms < 0 ? next_due() : clocks_.now_ms + timeout_ms;
            wake = std::min(wake, next_due());
            clocks_.now_ms = std::max(clocks_.now_ms, wake) + late();
        }
        act_until(clocks_.now_ms);
        if (events_.empty() || events_.front().first > clocks_.now_ms) return false;
        event = events_.front().second;
        events_.pop_front();
        return true;
    }

    desktop::Canvas canvas() override {
        return {reinterpret_cast<std::uint8_t*>(pixels_.data()), 640 * 4, 4, 640, 480};
    }
    std::uint32_t map_rgb(std::uint32_t rgb) override { return rgb; }
    void update(std::span<const desktop::OutRect>) override {}
    void set_fullscreen(bool) override {}
    void tone(unsigned) override {}
    void close_audio() override {}

  private:
    int late() { return int(random_() % std::uint32_t(most_late_ + 1)); }

    std::int64_t next_due() const {
        std::int64_t due = events_.empty() ? INT64_MAX : events_.front().first;
        if (!acts_.empty()) due = std::min(due, due_);
        return due;
    }

    void note_lag() {
        const int real = bios_clock::tick_of_day(clocks_.ms_since_midnight());
        // Just after midnight the real count, which wraps a little late, may be behind.
        const int lag = (real - last_game_tick + kTicksPerDay) % kTicksPerDay;
        if (lag < kTicksPerDay / 2 && lag > most_lag_) {
            most_lag_ = lag;
            std::ofstream("lag.txt") << most_lag_;  // as it goes, since a kill ends a session
        }
    }

    // The player's acts up to `now` become events.
    void act_until(std::int64_t now) {
        while (!acts_.empty() && due_ <= now) {
            Act act = acts_.front();
            const std::int64_t at = due_;
            if (act.kind == Act::Kill) ::raise(SIGKILL);
            if (act.kind == Act::Close) {
                desktop::Event quit;
                quit.kind = desktop::Event::Quit;
                events_.emplace_back(at, quit);
                acts_.clear();
                return;
            }
            if (act.kind == Act::Play) {
                act = game_key();
                due_ += 20 + late() + int(random_() % 250);
            }
            type(at, act);
            if (acts_.front().kind == Act::Press || due_ > play_end_) next_act(at);
        }
    }

    // A press, its text, and its release: mostly at once, now and then held long enough
    // to repeat.
    void type(std::int64_t at, const Act& act) {
        desktop::Event down;
        down.kind = desktop::Event::KeyDown;
        down.usage = act.usage;
        down.mods.shift = act.shift;
        down.layout_char = act.text[0] ? char32_t(std::tolower(act.text[0])) : 0;
        events_.emplace_back(at, down);
        if (act.text[0]) {
            desktop::Event text;
            text.kind = desktop::Event::Text;
            std::snprintf(text.text, sizeof text.text, "%s", act.text);
            events_.emplace_back(at, text);
        }
        desktop::Event up;
        up.kind = desktop::Event::KeyUp;
        up.usage = act.usage;
        const int held = random_() % 12 == 0 ? 700 : 10 + int(random_() % 60);
        events_.emplace_back(at + held, up);
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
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

    // Each piece turned and moved a random amount, then dropped, which now and then fills a
    // row; a speed key or a key the game ignores in between.
    Act game_key() {
        if (plan_.empty()) {
            for (int n = int(random_() % 4); n > 0; --n)
                plan_.push_back(random_() % 2 ? kUp : kSpace);
            for (int n = 0; n < 8; ++n) plan_.push_back(kLeft);
            for (int n = int(random_() % 8); n > 0; --n) plan_.push_back(kRight);
            if (random_() % 4 == 0)
                plan_.push_back(kRightBracket + int(random_() % 2) * (kSlash - kRightBracket));
            if (random_() % 8 == 0) plan_.push_back(kA);
            plan_.push_back(kDown);
        }
        const int usage = plan_.front();
        plan_.pop_front();
        const char* text = usage == kSpace          ? " "
                           : usage == kRightBracket ? "]"
                           : usage == kSlash        ? "/"
                           : usage == kA            ? "a"
                                                    : "";
        return key(0, usage, text);
    }

    LateClocks& clocks_;
    std::mt19937 random_;
    int most_late_;
    std::deque<Act> acts_;
    std::deque<std::pair<std::int64_t, desktop::Event>> events_;
    std::deque<int> plan_;
    std::int64_t due_ = 0;
    std::int64_t play_end_ = 0;
    int most_lag_ = 0;
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(640 * 480);
};

// Writes down everything the game sees, in order: every clock reading, every keystroke with
// the frame it was found on, every delay, tone and seed.
class Witness final : public Backend {
  public:
    Witness(std::unique_ptr<Backend> inner, const std::filesystem::path& log)
        : inner_(std::move(inner)), log_(std::fopen(log.c_str(), "w")) {
        std::setvbuf(log_, nullptr, _IONBF, 0);  // whole up to a kill
    }

    void present(Frame& frame) override { inner_->present(frame); }
    void wait_for_keys(bool block) override {
        game_looks = !block;
        inner_->wait_for_keys(block);
        game_looks = false;
        if (keyboard::count() == 0) return;
        std::uint64_t hash = 14695981039346656037ull ^ std::uint64_t(screen_frame.background());
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            hash = (hash ^ screen_frame.pixels()[i]) * 1099511628211ull;
        }
        std::fprintf(log_, "found %d keys, frame %016llx\n", keyboard::count(),
                     static_cast<unsigned long long>(hash));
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

struct Session {
    const char* name;
    std::uint32_t seed;
    const char* start;      // time of day as HH:MM:SS
    int most_late_ms;       // of every wake-up of the window
    std::uint32_t seconds;  // the seed clock stopped there, or 0
    std::deque<Act> acts;
    int status;         // of the recorded run
    int replay_status;  // of its replay
    bool saves;         // whether a game ended and the table was saved
    bool pipe = false;  // the recording goes through a pipe, which cannot seek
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
    std::deque<Act> tour = {key(700, kDown), space, key(700, kX, "x"), key(500, kDown),
                            key(500, kDown), space, key(500, kEnter),  space};
    tour.push_back({Act::Play, 60000});
    for (const Act& a : {key(0, kX, "x"), key(0, kR, "R", true), key(0, kE, "e"), key(0, kD, "d"),
                         key(0, kBackspace), key(0, kC, "c"), key(0, kEnter), space, key(0, kDown),
                         key(0, kDown), key(0, kDown), space}) {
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
    quit.push_back(key(0, kEsc));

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
        {"tour", 1, "12:00:00", 25, 0, tour, 0, 0, true},
        {"midnight", 2, "23:59:57", 50, 0, two, 0, 3, true, true},
        {"late", 3, "08:30:00", 130, 0, quit, 0, 0, false},
        {"rows", 4, "17:45:00", 90, 3, rows, 128 + SIGKILL, 3, false},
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
        // The game's clock kept up with the real one, however late the desktop ran: at a look
        // it is behind by no more than the lateness of a delay and of a few wake-ups.
        EXPECT_LE(std::stoi(fixtures::read_file(dir / "desk" / "lag.txt")),
                  3 + 3 * s.most_late_ms / 55);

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
        "bloxen: cannot write the recording /dev/full: No space left on device\n";
    EXPECT_EQ(err, line);

    // No file at all can be made: the program says so before it starts.
    std::string error;
    EXPECT_FALSE(make_recorder(nullptr, (dir / "no" / "such.script").string(), &error));
    EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
}
