// One tick of the game manager in the first bridge scene, at 60 frames a second: the balance
// to the HUD, passive income (paid once a second, so one frame in sixty), the interstitial
// timer, the event scheduler, offer expiry, the tap check, team and boost timers.
// Target: <= 2 us a tick.
//
//   build/release/bench_game_manager_tick --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// The first bridge scene in a headless engine with an in-memory store, past its first frames.
class BridgeScene {
public:
    BridgeScene() {
        bw::RegisterGameComponents();
        bw::EngineOptions options = bw::testing::GameEngineOptions(bw::EngineMode::Headless, 1, 1);
        options.dataDirectory = std::filesystem::temp_directory_path() / "bw_bench_game_manager_tick";
        engine = std::make_unique<bw::Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            bw::Log::Error(error);
            return;
        }
        bw::Log::SetStderrEnabled(false);
        for (int frame = 0; frame < 30; ++frame) {
            engine->Frame();
        }
    }

    ~BridgeScene() { engine->Shutdown(); }

private:
    std::unique_ptr<bw::Engine> engine;
};

void GameManagerTick(benchmark::State& state) {
    BridgeScene scene;
    bw::BridgeGameManager* game = bw::BridgeGameManager::instance;
    if (!game) {
        state.SkipWithError("the bridge scene has no game manager");
        return;
    }
    for (auto _ : state) {
        bw::Time::Advance(kFrameSeconds);
        game->Update();
    }
    benchmark::DoNotOptimize(game->currency);
}
BENCHMARK(GameManagerTick)->Unit(benchmark::kNanosecond);

// The frame of the second in which passive income is paid: the location check and a payment.
void GameManagerTickWithPassiveIncome(benchmark::State& state) {
    BridgeScene scene;
    bw::BridgeGameManager* game = bw::BridgeGameManager::instance;
    if (!game) {
        state.SkipWithError("the bridge scene has no game manager");
        return;
    }
    for (auto _ : state) {
        bw::Time::Advance(kFrameSeconds);
        game->passiveIncomeTimer = 1.0f;
        game->Update();
    }
    benchmark::DoNotOptimize(game->currency);
}
BENCHMARK(GameManagerTickWithPassiveIncome)->Unit(benchmark::kNanosecond);

}  // namespace
