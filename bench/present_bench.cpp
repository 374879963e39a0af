// The window's side of a present: palette conversion and 2x scaling of the frame's damage,
// beside the same run's memset of the frame (BM_FrameMemset in screens_bench.cpp).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/backends/desktop/desktop_present.h"
#include "platform/frame.h"

namespace {

void present(benchmark::State& state, const Rect& damage) {
    static Frame frame;
    std::vector<std::uint8_t> pixels(std::size_t(1280 * 960 * 4));
    // An opaque 32-bit format, as most windows have.
    const desktop::Canvas canvas{pixels.data(), 1280 * 4, 4, 1280, 960, {16, 8, 0, 0xFF000000u}};
    desktop::Presenter presenter;
    presenter.draw(frame, canvas, true, {});
    for (auto _ : state) {
        frame.clear_damage();
        frame.fill(damage, std::uint8_t(state.iterations() & 15));
        benchmark::DoNotOptimize(presenter.draw(frame, canvas, false, {}).size());
        benchmark::ClobberMemory();
    }
}

void BM_PresentWholeFrame2x(benchmark::State& state) {
    present(state, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
}
BENCHMARK(BM_PresentWholeFrame2x)->Unit(benchmark::kMicrosecond);

// A piece moved one column: its 4 x 2 cells and the column it left, as the well draws them.
void BM_PresentPieceRect2x(benchmark::State& state) {
    present(state, {57 + 15 * 3, 15, 70 + 15 * 7, 28 + 15});
}
BENCHMARK(BM_PresentPieceRect2x)->Unit(benchmark::kMicrosecond);

}  // namespace
