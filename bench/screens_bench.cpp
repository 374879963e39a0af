// The rasterizer on the game's own screens, each beside the reference of the same run:
// BM_FrameMemset, one memset over a buffer the size of the 640x480 frame. Target (checked by
// the harness): the whole menu screen within 10x that memset.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "bench/bench_support.h"
#include "engine/playfield.h"
#include "frontend/credits_text.h"
#include "frontend/menu.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "screen/cells.h"
#include "screen/game_screen.h"

namespace {

void BM_FrameMemset(benchmark::State& state) {
    static std::array<std::uint8_t, kScreenWidth * kScreenHeight> frame;
    int colour = 0;
    for (auto _ : state) {
        std::memset(frame.data(), ++colour & 15, frame.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemset)->Unit(benchmark::kMicrosecond);

// What the menu paints when it opens.
void BM_MenuScreen(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        paint_menu();
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_MenuScreen)->Unit(benchmark::kMicrosecond);

// The set-up of a new game: the whole playing screen.
void BM_PlayingScreen(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        init();
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_PlayingScreen)->Unit(benchmark::kMicrosecond);

// Every cell of the well changed: the most one redraw can paint.
void BM_FullWellRedraw(benchmark::State& state) {
    bench_platform();
    int colour = 0;
    for (auto _ : state) {
        colour = colour % 7 + 1;
        for (auto& row : area) {
            for (int& cell : row) cell = colour;
        }
        actX = 0;
        actY = 0;
        actW = 8;
        actH = 29;
        draw();
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_FullWellRedraw)->Unit(benchmark::kMicrosecond);

// Each stroke-font style of the game with one of its texts.
void BM_Text(benchmark::State& state, int font, int size, const char* text) {
    bench_platform();
    settextstyle(font, HORIZ_DIR, size);
    setcolor(LIGHTGREEN);
    for (auto _ : state) {
        outtextxy(20, 20, text);
        screen_frame.clear_damage();
    }
}
BENCHMARK_CAPTURE(BM_Text, gothic5_title, GOTHIC_FONT, 5, "PLAYER NAME")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, gothic6_title, GOTHIC_FONT, 6, "BLOXEN X")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, gothic8_game_over, GOTHIC_FONT, 8, "GAME OVER")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, triplex1_credits_role, TRIPLEX_FONT, 1, kCreditsRoles[0].heading)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, triplex3_heading, TRIPLEX_FONT, 3, "Score:")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, script1_credits_name, TRIPLEX_SCR_FONT, 1, kCreditsRoles[0].names[0])
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, script2_menu_item, TRIPLEX_SCR_FONT, 2, "Highscore")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Text, script3_score, TRIPLEX_SCR_FONT, 3, "123400")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
