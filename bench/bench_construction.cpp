// The construction simulation's speed: one whole frame of Park Bridge with ten workers per
// team at work (target <= 50 us), and a whole headless build by the scripted player, in
// simulated seconds per wall-clock second (target >= 10,000 with the in-memory store), with the
// in-memory store and with the SQLite store; also per second of processor time, the steadier
// figure where other work shares the machine, and how its wall clock splits between the start,
// the frames and the shutdown. The start alone is measured too.
//
//   build/<dir>/bench_construction --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/auto_player.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

EngineOptions ParkBridgeOptions(bool memoryStore, const fs::path& dataDir) {
    EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 5);
    options.memoryStore = memoryStore;
    options.dataDirectory = dataDir;
    return options;
}

// The processor time this process has used, all threads.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

fs::path TempDataDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string("bw-bench-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

void BM_ParkBridgeFrameTenWorkersPerTeam(benchmark::State& state) {
    RegisterGameComponents();
    const fs::path dataDir = TempDataDir("frame");
    Engine engine(ParkBridgeOptions(true, dataDir));
    std::string error;
    if (!engine.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.Frame();
    // Tutorial over (the machines drive), no lunch break in the measured window.
    BridgeTutorialManager::instance->isTutorialDone = true;
    BridgeGameManager::instance->breakTime = 1.0e9f;
    for (WorkerColor color : {WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW}) {
        for (int i = 0; i < 10; ++i) BridgeWorkersManager::instance->AddNewDigger(color);
    }
    // Walk in and spread over the front.
    for (int frame = 0; frame < 60 * 10; ++frame) engine.Frame();

    for (auto _ : state) {
        engine.Frame();
    }
    state.counters["percent_done"] = BridgeSegmentManager::instance->currentPercentage;
    state.counters["workers"] = static_cast<double>(BridgeWorkersManager::instance->workers.size());
    engine.Shutdown();
    fs::remove_all(dataDir);
}
BENCHMARK(BM_ParkBridgeFrameTenWorkersPerTeam)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Start to first frame and back: the scene load that every whole build below also pays. Read
// its CPU time: the wall clock also waits for the analytics dependency check, which answers
// after 0.1 s of real time, before the next start can begin.
void BM_ParkBridgeStartAndShutdown(benchmark::State& state) {
    RegisterGameComponents();
    const fs::path dataDir = TempDataDir("start");
    for (auto _ : state) {
        Engine engine(ParkBridgeOptions(true, dataDir));
        std::string error;
        if (!engine.Init(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine.Frame();
        engine.Shutdown();
    }
    fs::remove_all(dataDir);
}
BENCHMARK(BM_ParkBridgeStartAndShutdown)->Unit(benchmark::kMillisecond)->Iterations(20);

void RunWholeBuild(benchmark::State& state, bool memoryStore) {
    RegisterGameComponents();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dataDir = TempDataDir(memoryStore ? "build-memory" : "build-sqlite");
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ProcessCpuSeconds();
        Engine engine(ParkBridgeOptions(memoryStore, dataDir));
        std::string error;
        if (!engine.Init(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        GameObject* playerObject = GameObject::Create("AutoPlayer");
        DontDestroyOnLoad(playerObject);
        AutoPlayer* player = playerObject->AddComponent<AutoPlayer>();
        player->quitWhenDone = false;
        player->progressInterval = 1.0e9f;
        // The same whole build as a player who takes no offer: offers cut the game time to a
        // quarter, so a build that takes them would measure mostly the scene load.
        player->offerChoice = AutoPlayer::OfferChoice::Never;
        const auto initDone = std::chrono::steady_clock::now();
        const double startGameTime = Time::timeAsDouble;
        while (!player->bridgeDone && Time::timeAsDouble - startGameTime < 4.0 * 3600.0) {
            engine.Frame();
        }
        const double gameSeconds = Time::timeAsDouble - startGameTime;
        const auto framesDone = std::chrono::steady_clock::now();
        engine.Shutdown();
        const auto end = std::chrono::steady_clock::now();
        const double wallSeconds = std::chrono::duration<double>(end - start).count();
        const double cpuSeconds = ProcessCpuSeconds() - startCpu;

        state.PauseTiming();
        fs::remove_all(dataDir);
        state.counters["game_seconds"] = gameSeconds;
        state.counters["simulated_s_per_wall_s"] = gameSeconds / wallSeconds;
        // On a shared machine the wall clock also counts the time others had the core.
        state.counters["simulated_s_per_cpu_s"] = gameSeconds / cpuSeconds;
        state.counters["bridge_done"] = player->bridgeDone ? 1.0 : 0.0;
        // Where the wall clock went: the start (the scene load), the frames, the shutdown.
        state.counters["init_ms"] = std::chrono::duration<double, std::milli>(initDone - start).count();
        state.counters["frames_ms"] = std::chrono::duration<double, std::milli>(framesDone - initDone).count();
        state.counters["shutdown_ms"] = std::chrono::duration<double, std::milli>(end - framesDone).count();
        state.ResumeTiming();
    }
}

void BM_WholeParkBridgeBuildMemoryStore(benchmark::State& state) { RunWholeBuild(state, true); }
void BM_WholeParkBridgeBuildSqliteStore(benchmark::State& state) { RunWholeBuild(state, false); }
BENCHMARK(BM_WholeParkBridgeBuildMemoryStore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeParkBridgeBuildSqliteStore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bw
