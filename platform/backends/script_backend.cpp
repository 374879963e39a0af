// Headless backend: keystrokes from a script, a virtual clock, and nothing ever sleeps.
#include <cstdio>
#include <cstdlib>

#include "platform/backends/backends.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"
#include "platform/wav_writer.h"

namespace {

class ScriptBackend final : public Backend {
  public:
    ScriptBackend(Script script, const std::string& wav_path)
        : script_(std::move(script)), reader_(script_) {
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
            step();
        } while (block && !keyboard::waiting());
    }

    void delay(unsigned ms) override { advance_to(now_ms_ + ms); }

    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(now_ms_); }

    void tone(unsigned hz) override { wav_.set_tone(hz); }

    std::uint32_t time_seed() override { return seed_; }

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
    // Carries out lines until one queues a keystroke or moves the clock.
    void step() {
        if (wait_left_ > 0) {
            --wait_left_;
            next_tick();
            return;
        }
        for (;;) {
            const std::optional<ScriptLine> next = reader_.next();
            if (!next) {
                std::fputs("script ended\n", stderr);
                std::exit(3);
            }
            const ScriptLine& line = *next;
            switch (line.kind) {
                case ScriptLine::Seed:
                    seed_ = line.value;
                    break;
                case ScriptLine::Clock:
                    // A jump of the clock is not time that passes: the capture gets no audio.
                    now_ms_ = bios_clock::first_ms_of_tick(line.value);
                    break;
                case ScriptLine::Shot:
                    shot(line);
                    break;
                case ScriptLine::Keys: {
                    bool queued = false;
                    for_each_key(line, [&](std::uint16_t word) {
                        keyboard::push(word);
                        queued = true;
                    });
                    if (queued) return;
                    break;
                }
                case ScriptLine::Wait:
                    if (line.value == 0) break;
                    wait_left_ = line.value - 1;
                    next_tick();
                    return;
            }
        }
    }

    void next_tick() {
        advance_to(bios_clock::first_ms_of_tick(bios_clock::ticks_elapsed(now_ms_) + 1));
    }

    void advance_to(std::int64_t ms) {
        std::string error;
        if (!wav_.advance(ms - now_ms_, &error)) {
            std::fprintf(stderr, "bloxen: %s\n", error.c_str());
            std::exit(1);
        }
        now_ms_ = ms;
    }

    void shot(const ScriptLine& line) {
        std::string error;
        if (!write_png(std::string(line.path), screen_frame, &error)) {
            std::fprintf(stderr, "%s:%zu: %s\n", script_.file.c_str(), line.line_no, error.c_str());
            std::exit(2);
        }
    }

    Script script_;
    ScriptReader reader_;
    std::int64_t now_ms_ = 0;
    std::uint32_t wait_left_ = 0;
    std::uint32_t seed_ = 0;
    WavWriter wav_;
};

}  // namespace

std::unique_ptr<Backend> make_script_backend(Script script, const std::string& wav_path) {
    return std::make_unique<ScriptBackend>(std::move(script), wav_path);
}
