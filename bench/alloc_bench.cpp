// Target: a game allocates nothing once it runs. Every pass of the message loop (timer,
// keyboard, moves, landing, rows, spawn, drawing) is counted; allocs_per_pass must stay 0.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/bench_support.h"
#include "engine/messages.h"
#include "platform/backends/backends.h"
#include "screen/game_screen.h"

namespace {

void BM_GamePassAllocations(benchmark::State& state) {
    std::string error;
    // 120000 ticks, one per look at the keyboard, with a turn and a shift now and then.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "key up\nkey left\nwait 30\nkey right\nwait 30\n";
    install_backend(make_script_backend(*parse_script(text, "bench", &error), ""));
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    MESSAGE = MSG_NONE;
    init();
    const long before = allocations_so_far();
    long passes = 0;
    for (auto _ : state) {
        getMessage();
        dispatchMessage();
        ++passes;
    }
    state.counters["allocs_per_pass"] = double(allocations_so_far() - before) / double(passes);
}
BENCHMARK(BM_GamePassAllocations)->Iterations(50000);

}  // namespace
