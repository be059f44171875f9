// The balance simulation's speed: one whole game of three bridges by each strategy, played by
// bridgewright-sim --one as scripts/simulate plays each of its games (a process of its own with
// the in-memory store). wall_s is one game; games_per_5min_per_job says how many games one job
// plays in five minutes, so 204 games fit in five minutes with 204 / that many jobs.
//
//   cmake --build build/release --target bridgewright-sim bench_simulation
//   build/release/bench_simulation --benchmark_repetitions=3 --benchmark_report_aggregates_only

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

// Beside this program: build/<dir>/app/bridgewright-sim.
fs::path SimBinary() { return fs::read_symlink("/proc/self/exe").parent_path() / "app" / "bridgewright-sim"; }

const char* const kStrategies[] = {"greedy", "saver", "idle", "ads", "diamonds", "notap"};

void BM_SimulatedGame(benchmark::State& state) {
    const char* strategy = kStrategies[state.range(0)];
    state.SetLabel(strategy);
    const std::string command = SimBinary().string() + " --one --seeds 1 --bridges 3 --out - --strategies " +
                                strategy + " 2>/dev/null";
    double gameSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot start bridgewright-sim");
            return;
        }
        // The last row's game time (fifth column) is the game's length.
        char line[1024];
        std::string last;
        while (std::fgets(line, sizeof line, pipe)) last = line;
        if (pclose(pipe) != 0) {
            state.SkipWithError("bridgewright-sim failed");
            return;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        size_t field = 0;
        for (int comma = 0; comma < 4 && field != std::string::npos; ++comma) field = last.find(',', field + 1);
        gameSeconds = field == std::string::npos ? 0.0 : std::stod(last.substr(field + 1));
        state.counters["wall_s"] = wall;
        state.counters["games_per_5min_per_job"] = 300.0 / wall;
    }
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_SimulatedGame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
