// The rasterizer's primitives: lines of every kind, scattered pixels (recording damage stays
// bounded whatever is drawn), and the screenshot the tests compare.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "platform/frame.h"
#include "platform/png_image.h"

namespace {

// Clearing the damage at the end of each pass, inside the timed loop, keeps one pass's record from
// carrying over into the next.
void BM_BackgroundLines(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        setcolor(BLUE);
        // Both bounds are inclusive, so row 480 and column 640 fall just outside the 640x480 frame
        // and clipping is part of the work.
        for (int y = 0; y <= 480; ++y) line(0, y, 640, y);
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_BackgroundLines)->Unit(benchmark::kMicrosecond);

void BM_SlantedLines(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        setcolor(DARKGRAY);
        // Each line runs 18 columns left over 280 rows, so it is neither horizontal nor vertical.
        for (int x = 0; x < 100; ++x) line(378 + x, 120, 360 + x, 400);
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_SlantedLines)->Unit(benchmark::kMicrosecond);

void BM_ScatteredPixelsDamage(benchmark::State& state) {
    bench_platform();
    for (auto _ : state) {
        // The positions repeat after 640 steps: i = 640 lands on (0, 0) again, so 360 of the 1000
        // writes hit a pixel already set.
        for (int i = 0; i < 1000; ++i) putpixel((i * 97) % 640, (i * 57) % 480, WHITE);
        benchmark::DoNotOptimize(screen_frame.damaged().size());
        screen_frame.clear_damage();
    }
}
BENCHMARK(BM_ScatteredPixelsDamage)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
    bench_platform();
    // Nothing is drawn here, so the snapshot takes whatever picture the frame already holds.
    for (auto _ : state) benchmark::DoNotOptimize(snapshot(screen_frame));
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
