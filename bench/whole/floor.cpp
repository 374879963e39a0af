// The floor the whole-program benchmark measures the game against: the least an SDL2 program
// can do that shows the game's window. It opens a window of the same size the same way (the
// window surface, no OpenGL), wakes on every BIOS tick, and converts, scales and sends one
// small rectangle that changes each tick. A separate program: it shares no code with the game.
//
// For the harness's own tests: --exit-after MS ends it early (a run cut short), --still keeps
// the picture unchanged (a program that ignores keys and shows nothing new).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The BIOS clock: 1193182 Hz divided by 65536, about 54.9 ms a tick.
constexpr double kTickMs = 65536.0 * 1000.0 / 1193182.0;
// The changing rectangle: about one piece's cells.
constexpr int kRectW = 18;
constexpr int kRectH = 16;

// Largest whole multiple of 640x480 that fits the usable desktop, at least 1.
int scale_for_desktop() {
    SDL_Rect usable{0, 0, kWidth, kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    return std::max(1, std::min(usable.w / kWidth, usable.h / kHeight));
}

// Sends frame pixels of one rectangle through the palette, scaled, to the window.
void send(SDL_Window* window, const std::vector<std::uint8_t>& frame,
          const std::array<std::uint32_t, 16>& palette, int scale, SDL_Rect r) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4) return;
    SDL_LockSurface(surface);
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * scale * surface->pitch);
        for (int x = r.x; x < r.x + r.w; ++x) {
            const std::uint32_t c = palette[frame[std::size_t(y * kWidth + x)]];
            for (int i = 0; i < scale; ++i) row[x * scale + i] = c;
        }
        // The other rows of this scaled row are copies of the first.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(reinterpret_cast<std::uint8_t*>(row) + i * surface->pitch + r.x * scale * 4,
                        row + r.x * scale, std::size_t(r.w * scale * 4));
        }
    }
    SDL_UnlockSurface(surface);
    const SDL_Rect scaled{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    SDL_UpdateWindowSurfaceRects(window, &scaled, 1);
}

}  // namespace

int main(int argc, char** argv) {
    long exit_after_ms = -1;
    bool still = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-after") == 0 && i + 1 < argc) {
            exit_after_ms = std::atol(argv[++i]);
        }
        still = still || std::strcmp(argv[i], "--still") == 0;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("floor: %s", SDL_GetError());
        return 1;
    }
    const int scale = scale_for_desktop();
    SDL_Window* window =
        SDL_CreateWindow("BLOXEN X floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kWidth * scale, kHeight * scale, SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        SDL_Log("floor: %s", SDL_GetError());
        return 1;
    }
    std::array<std::uint32_t, 16> palette{};
    palette[0] = SDL_MapRGB(surface->format, 0, 0, 0);
    palette[1] = SDL_MapRGB(surface->format, 0, 0, 0xAA);
    palette[14] = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0x55);
    // The first frame: the whole picture, blue as the menu's background.
    std::vector<std::uint8_t> frame(std::size_t(kWidth * kHeight), 1);
    send(window, frame, palette, scale, {0, 0, kWidth, kHeight});

    const Uint64 start = SDL_GetTicks64();
    long tick = 0;
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (exit_after_ms >= 0 && now - start >= Uint64(exit_after_ms)) break;
        const Uint64 next = start + Uint64(double(tick + 1) * kTickMs);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(next > now ? next - now : 0))) {
            do {
                if (event.type == SDL_QUIT) {
                    SDL_Quit();
                    return 0;
                }
                if (event.type == SDL_WINDOWEVENT &&
                    event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    send(window, frame, palette, scale, {0, 0, kWidth, kHeight});
                }
            } while (SDL_PollEvent(&event));
            continue;
        }
        ++tick;
        const SDL_Rect r{300, 300, kRectW, kRectH};
        const std::uint8_t colour = still ? 1 : tick % 2 ? 14 : 0;
        for (int y = r.y; y < r.y + r.h; ++y) {
            std::memset(&frame[std::size_t(y * kWidth + r.x)], colour, std::size_t(r.w));
        }
        send(window, frame, palette, scale, r);
    }
    SDL_Quit();
    return 0;
}
