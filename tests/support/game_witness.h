// Watching a whole run of the program: a backend that writes down everything the game sees,
// and the program run in a child process on any backend.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "frontend/menu.h"
#include "highscore/table.h"
#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/late_desktop.h"

namespace fixtures {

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
    void graphics_closed() override {
        std::fprintf(log_, "graphics closed\n");
        inner_->graphics_closed();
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
inline int run_game(const std::filesystem::path& dir,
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
        menu_loop();
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace fixtures
