#pragma once
// The options of an engine that plays the game's own scenes, as tests and benchmarks start it:
// the shipped scene list, an in-memory store, a fixed seed, a first scene. Callers change
// what their case needs (a data directory, the size, rendering every frame). The tracking
// consent is answered for them ("allow all").

#include <cstdint>
#include <filesystem>

#include "engine/runtime/engine.h"
#include "services/tracking_consent.h"

namespace bw::testing {

inline EngineOptions GameEngineOptions(EngineMode mode, int startScene, uint32_t seed) {
    EngineOptions options;
    options.mode = mode;
    options.memoryStore = true;
    options.seed = seed;
    options.sceneList = std::filesystem::path(BW_SOURCE_DIR) / "scenes" / "scene_list.json";
    options.startScene = startScene;
    // A game with a data directory asks the tracking question on its first start; a test plays
    // as a player who allowed all, unless the case clears this before the engine starts.
    TrackingConsent::presetAnswer = TrackingConsent::Choice{true, true};
    return options;
}

}  // namespace bw::testing
