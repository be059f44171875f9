#pragma once
// The options of an engine that plays the game's own scenes, as tests and benchmarks start it:
// the shipped scene list, an in-memory store, a fixed seed, a first scene. Callers change
// what their case needs (a data directory, the size, rendering every frame).

#include <cstdint>
#include <filesystem>

#include "engine/runtime/engine.h"

namespace bw::testing {

inline EngineOptions GameEngineOptions(EngineMode mode, int startScene, uint32_t seed) {
    EngineOptions options;
    options.mode = mode;
    options.memoryStore = true;
    options.seed = seed;
    options.sceneList = std::filesystem::path(BW_SOURCE_DIR) / "scenes" / "scene_list.json";
    options.startScene = startScene;
    return options;
}

}  // namespace bw::testing
