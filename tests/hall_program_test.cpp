// The desktop and the hall of fame, against a stand-in hall (tests/support/tiny_hall.py) on a
// loopback port: `bloxen --send` prints what the hall answered; a window with a hall sends
// each game that ended, says the answer, and keeps what could not go for the next start.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/desktop/desktop_backend.h"
#include "platform/backends/hall/hall_backend.h"
#include "platform/backends/hall/hall_send.h"
#include "platform/data_file.h"
#include "support/fixtures.h"
#include "support/game_witness.h"
#include "support/late_desktop.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Act;
using fixtures::key;
using namespace usb;

// The stand-in hall, a process of its own on a port the system picks; each request it got
// is a file of its log folder.
class TinyHall {
  public:
    explicit TinyHall(const fs::path& dir) : log_(dir / "hall-log") {
        fs::create_directories(log_);
        const fs::path port_file = dir / "hall-port";
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string script = BLOXEN_TEST_DIR "/support/tiny_hall.py";
            ::execlp("python3", "python3", script.c_str(), port_file.c_str(), log_.c_str(),
                     nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(port_file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        url_ = "http://127.0.0.1:" + fixtures::read_file(port_file);
    }
    ~TinyHall() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& url() const { return url_; }
    // "METHOD PATH\n\nBODY" of each request, in order.
    std::vector<std::string> requests() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(log_)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> got;
        for (const fs::path& f : files) got.push_back(fixtures::read_file(f));
        return got;
    }

  private:
    fs::path log_;
    pid_t pid_ = -1;
    std::string url_;
};

// A port where nothing listens: one the system just gave out and took back.
std::string closed_port_url() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

struct Ran {
    int status;
    std::string out, err;
};

// The program with these arguments in `dir`.
Ran run(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), BLOXEN_EXE);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(dir.c_str()) == 0 && ::dup2(out, 1) == 1 && ::dup2(err, 2) == 2) {
            ::execv(BLOXEN_EXE, argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            fixtures::read_file(dir / "out.txt"), fixtures::read_file(dir / "err.txt")};
}

TEST(HallSend, PrintsWhatTheHallAnsweredAndSaysWhyWhenItDidNotTakeIt) {
    const fs::path dir = fixtures::temp_dir("hall-send");
    TinyHall hall(dir);
    const std::string game = fixtures::dropped_game_script("Ann");
    { std::ofstream(dir / "game.script", std::ios::binary) << game; }
    { std::ofstream(dir / "bad.script", std::ios::binary) << "# refuse me\n" + game; }
    { std::ofstream(dir / "busy.script", std::ios::binary) << "# busy\n" + game; }
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
        std::string request;  // what the hall got, "" for nothing
    } cases[] = {
        {{"--send", "game.script", "--hall", hall.url() + "/", "--name", "Zoë Ann"},
         0,
         "Sent: 12,300 points, rank 4 of the day\n",
         "",
         "POST /api/games?name=Zo%C3%AB%20Ann\n\n" + game},
        {{"--hall", hall.url(), "--send", "bad.script"},
         1,
         "",
         "bloxen: bad.script was not taken by the hall: not plausible: 40 keys in one tick\n",
         "POST /api/games\n\n# refuse me\n" + game},
        {{"--hall", hall.url(), "--send", "busy.script"},
         1,
         "",
         "bloxen: busy.script was not sent: the hall is busy\n",
         "POST /api/games\n\n# busy\n" + game},
        {{"--hall", closed_port_url(), "--send", "game.script"},
         1,
         "",
         "bloxen: game.script was not sent: no network\n",
         ""},
        {{"--hall", hall.url(), "--send", "none.script"},
         1,
         "",
         "bloxen: cannot read none.script\n",
         ""},
        {{"--send", "game.script"}, 2, "", "bloxen: --send needs --hall\n", ""},
        {{"--hall", "hall.example.org", "--send", "game.script"},
         2,
         "",
         "bloxen: --hall hall.example.org: a hall's address begins with http:// or https://\n",
         ""},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Ran r = run(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.err);
        const std::vector<std::string> got = hall.requests();
        ASSERT_EQ(got.size(), seen + (c.request.empty() ? 0 : 1));
        if (!c.request.empty()) {
            EXPECT_TRUE(got.back() == c.request) << got.back().substr(0, 80);
        }
        seen = got.size();
    }
}

// Without a hall nothing loads libcurl: the program does not even name it.
TEST(HallSend, TheProgramNeedsNoLibcurlToStart) {
    const fs::path dir = fixtures::temp_dir("hall-needs");
    const std::string command =
        std::string("readelf -d ") + BLOXEN_EXE + " > " + (dir / "dynamic.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string dynamic = fixtures::read_file(dir / "dynamic.txt");
    EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos);
    EXPECT_EQ(dynamic.find("curl"), std::string::npos) << dynamic;
}

TEST(HallSend, TheAnswerInWords) {
    const struct {
        long status;
        const char* body;
        hall_client::Answer::Kind kind;
        const char* words;
    } cases[] = {
        {201,
         R"({"entries":[{"id":1,"score":1234567,"rank":{"all":1,"day":1,"week":1}},)"
         R"({"id":2,"score":0,"rank":{"all":40}}]})",
         hall_client::Answer::Kind::Accepted,
         "1,234,567 points, rank 1 of the day; 0 points, rank 40 of all time"},
        {200, R"({"entries":[{"id":1,"score":300}]})", hall_client::Answer::Kind::Accepted,
         "300 points"},
        {422, "{\"error\":\"no finished game\\nin it\"}", hall_client::Answer::Kind::Refused,
         "no finished game in it"},
        {413, "<html>too large</html>", hall_client::Answer::Kind::Refused,
         "the hall answered 413"},
        {429, R"({"error":"slow down"})", hall_client::Answer::Kind::NotSent, "the hall is busy"},
        {201, "not json", hall_client::Answer::Kind::NotSent,
         "the hall's answer was not understood"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const hall_client::Answer a = hall_client::read_answer(c.status, c.body);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.words, c.words);
    }
}

// What the window was asked to say, in a file (the game runs in a child process). The window's
// clock is the test's own, far ahead of the real one; a wait for a key lasts a little real
// time, as a player's does, in which the hall answers.
class Sayings final : public Backend {
  public:
    explicit Sayings(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}
    void present(Frame& frame) override { inner_->present(frame); }
    void wait_for_keys(bool block) override {
        if (block) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        inner_->wait_for_keys(block);
    }
    void delay(unsigned ms) override { inner_->delay(ms); }
    std::int32_t bios_ticks() override { return inner_->bios_ticks(); }
    void tone(unsigned hz) override { inner_->tone(hz); }
    std::uint32_t time_seed() override { return inner_->time_seed(); }
    void say(const std::string& words) override {
        std::ofstream("said.txt", std::ios::app) << words << "\n";
        inner_->say(words);
    }
    void shutdown() override { inner_->shutdown(); }

  private:
    std::unique_ptr<Backend> inner_;
};

// Plays in a window on `hall` in `dir`: a game played to its end and its name entered, then
// "Exit"; or, with `quit`, Escape in the middle of a game.
int play(const fs::path& dir, const std::string& hall, bool quit) {
    fs::create_directories(dir);
    std::deque<Act> acts = {key(300, kSpace, " ")};
    if (quit) {
        acts.push_back({Act::Play, 3000});
        acts.push_back(key(200, kEscape));
    } else {
        acts.push_back({Act::Play, 3600000});  // until the game ends
        for (const Act& a : {key(900, kSpace, " "), key(900, fixtures::letter('q'), "q"),
                             key(900, kEnter), key(900, kSpace, " "), key(900, kDown),
                             key(900, kDown), key(900, kDown), key(900, kSpace, " ")}) {
            acts.push_back(a);
        }
    }
    return fixtures::run_game(dir, [&] {
        static fixtures::LateClocks clocks(12 * 3600 * 1000, 0);
        auto host = std::make_unique<fixtures::LateHost>(clocks, 5, 10, acts);
        auto desk =
            std::make_unique<desktop::DesktopBackend>(std::move(host), clocks, desktop::Options{});
        return make_hall_sender(std::make_unique<Sayings>(std::move(desk)), hall, "unsent");
    });
}

std::vector<fs::path> unsent(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "unsent", ec)) found.push_back(e.path());
    return found;
}

TEST(HallSender, EachGameThatEndedGoesToTheHallAndWhatCouldNotGoWaitsForTheNextStart) {
    const fs::path dir = fixtures::temp_dir("hall-sender");
    TinyHall hall(dir);

    // No hall to be reached: the game is kept, and the window says why it did not go.
    EXPECT_EQ(play(dir / "one", closed_port_url(), false), 0)
        << fixtures::read_file(dir / "one" / "stderr.txt");
    EXPECT_EQ(fixtures::read_file(dir / "one" / "said.txt"), "Hall: not sent, no network\n");
    const std::vector<fs::path> kept = unsent(dir / "one");
    ASSERT_EQ(kept.size(), 1u);
    const std::string recording = fixtures::read_file(kept[0]);

    // The next start sends it, though no game of its own ends.
    EXPECT_EQ(play(dir / "one", hall.url(), true), 0);
    std::vector<std::string> got = hall.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == "POST /api/games\n\n" + recording);
    EXPECT_TRUE(unsent(dir / "one").empty());

    // A game that ended goes at once, and its recording replays to the table it left.
    const fs::path two = dir / "two";
    EXPECT_EQ(play(two, hall.url(), false), 0);
    EXPECT_EQ(fixtures::read_file(two / "said.txt"), "Hall: 12,300 points, rank 4 of the day\n");
    got = hall.requests();
    ASSERT_EQ(got.size(), 2u);
    const std::string sent = got[1].substr(got[1].find("\n\n") + 2);
    const auto replay = fixtures::run_bloxen(two, sent, "--save-table kept.bls");
    EXPECT_EQ(replay.status, 3) << replay.err;
    EXPECT_EQ(fixtures::read_file(two / "kept.bls"), fixtures::read_file(two / "DATA.BLS"));
    EXPECT_NE(fixtures::read_file(two / "DATA.BLS").find("q:"), std::string::npos);
    EXPECT_TRUE(unsent(two).empty());
}

}  // namespace
