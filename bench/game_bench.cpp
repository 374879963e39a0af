// Targets: a redraw of the whole well (every cell changed) under 100 us, and a repaint of
// the menu picture under 1 ms, so no screen of the game costs a frame.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/playfield.h"
#include "frontend/menu_picture.h"
#include "platform/frame.h"
#include "screen/cells.h"

namespace {

void BM_DrawWholeWell(benchmark::State& state) {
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
BENCHMARK(BM_DrawWholeWell)->Unit(benchmark::kMicrosecond);

void BM_MenuPicture(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        menubg();
        new_game_gr();
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_MenuPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
