// Checking a recording: the headless run of its script, writing nothing, that watches what
// each game shows and prints it as one line of JSON when the program ends.
#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/backends/backends.h"
#include "platform/backends/check/check_games.h"
#include "platform/backends/check/check_report.h"
#include "platform/backends/check/check_sha256.h"
#include "platform/backends/script/script_player.h"
#include "platform/data_file.h"
#include "platform/frame.h"
#include "platform/generator.h"
#include "platform/keyboard.h"
#include "platform/text_watch.h"

namespace {

class CheckBackend;
// The one check of a run, for the platform's plain function hooks.
CheckBackend* the_check = nullptr;

class CheckBackend final : public Backend {
  public:
    explicit CheckBackend(Script script)
        : sha256_(check::sha256_hex(script.text)),
          player_(
              std::move(script), [](std::int64_t) {}, ScriptPlayer::Shots::PassOver) {
        the_check = this;
        player_.watch_lines([this](const ScriptLine& line) { watch(line); });
        text_watch::set([](int x, int y, const char* text) {
            the_check->log_.text(x, y, text, generator::draws());
        });
        data_file::set_after_save([] { the_check->log_.saved(data_file::copy()); });
    }

    void present(Frame& frame) override { frame.clear_damage(); }

    void wait_for_keys(bool block) override {
        do {
            const ScriptPlayer::Step step = player_.step();
            log_.at(player_.tick());
            if (step == ScriptPlayer::Step::Ended) {
                report(3);
                std::exit(0);
            }
        } while (block && !keyboard::waiting());
    }

    void delay(unsigned ms) override {
        player_.pass_ms(ms);
        log_.at(player_.tick());
    }

    std::int32_t bios_ticks() override { return player_.tick(); }

    void tone(unsigned /*hz*/) override {}

    std::uint32_t time_seed() override {
        log_.game_start(player_.seed());
        return player_.seed();
    }

    void text_entry(bool on) override {
        if (on) log_.name_entry();
    }

    // The game ended the program itself (Escape, "Exit"): its status is 0.
    void shutdown() override { report(0); }

  private:
    void watch(const ScriptLine& line) {
        log_.at(player_.tick());
        if (line.kind == ScriptLine::Clock) log_.clock_set(line.line_no, std::int32_t(line.value));
        std::uint32_t keys = 0;
        for_each_key(line, [&](std::uint16_t) { ++keys; });
        log_.keys(line.line_no, keys);
    }

    // Once, whichever way the run ends; a line that cannot be written ends it with status 1.
    void report(int status) {
        if (reported_) return;
        reported_ = true;
        log_.finish(generator::draws());
        const std::string line = check::report_json({sha256_, status, log_.doubt(), &log_.games()});
#ifdef _WIN32
        // The same bytes on every build: no carriage return before the line feed.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        if (std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return;
        std::fputs("bloxen: cannot write to standard output\n", stderr);
        std::_Exit(1);
    }

    std::string sha256_;
    ScriptPlayer player_;
    check::GameLog log_;
    bool reported_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_check_backend(Script script) {
    return std::make_unique<CheckBackend>(std::move(script));
}
