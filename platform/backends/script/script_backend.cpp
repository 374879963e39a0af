// Headless backend: keystrokes from a script, a virtual clock, and nothing ever sleeps.
#include <cstdio>
#include <cstdlib>

#include "platform/backends/backends.h"
#include "platform/backends/script/script_player.h"
#include "platform/backends/script/script_shot.h"
#include "platform/backends/script/wav_writer.h"
#include "platform/frame.h"
#include "platform/keyboard.h"

namespace {

class ScriptBackend final : public Backend {
  public:
    ScriptBackend(Script script, const std::string& wav_path)
        : player_(std::move(script), [this](std::int64_t ms) { capture(ms); }, {write_shot}) {
        if (!wav_path.empty()) {
            std::string error;
            if (!wav_.open(wav_path, &error)) {
                std::fprintf(stderr, "bloxen: %s\n", error.c_str());
                std::exit(2);
            }
        }
    }

    // The frame is the screen; shots read it when the script asks.
    void present(Frame& frame) override { frame.clear_damage(); }

    void wait_for_keys(bool block) override {
        // A blocking read lets a wait pass whole: it steps until a keystroke is queued.
        do {
            if (player_.step() == ScriptPlayer::Step::Ended) {
                std::fputs("script ended\n", stderr);
                std::exit(3);
            }
        } while (block && !keyboard::waiting());
    }

    void delay(unsigned ms) override { player_.pass_ms(ms); }

    std::int32_t bios_ticks() override { return player_.tick(); }

    void tone(unsigned hz) override { wav_.set_tone(hz); }

    std::uint32_t time_seed() override { return player_.seed(); }

    // A capture that could not be finished ends the run with status 1, whatever the game's
    // own status was; at this point the process is already exiting, hence _exit.
    void shutdown() override {
        std::string error;
        if (wav_.close(&error)) return;
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
        std::fflush(nullptr);
        std::_Exit(1);
    }

  private:
    // Time that passes goes into the capture; a jump of the clock gets no audio.
    void capture(std::int64_t ms) {
        std::string error;
        if (!wav_.advance(ms, &error)) {
            std::fprintf(stderr, "bloxen: %s\n", error.c_str());
            std::exit(1);
        }
    }

    WavWriter wav_;
    ScriptPlayer player_;
};

}  // namespace

std::unique_ptr<Backend> make_script_backend(Script script, const std::string& wav_path) {
    return std::make_unique<ScriptBackend>(std::move(script), wav_path);
}
