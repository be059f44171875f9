#pragma once
// The shared worker vocabulary: which team a worker, machine or upgrade belongs to, and the
// states of one worker's state machine.

#include <array>

namespace bw {

// The team: RED welds girders, BLUE pours concrete, YELLOW lays asphalt.
enum class WorkerColor : int {
    RED = 0,
    BLUE = 1,
    YELLOW = 2,
};

// Names in value order, as scene files and log lines write them.
inline constexpr std::array<const char*, 3> kWorkerColorNames = {"RED", "BLUE", "YELLOW"};

// One worker's state.
enum class WorkerState : int {
    Idle = 0,
    Spawned = 1,
    WalkToSegment = 2,
    WalkToBuildSegment = 3,
    Build = 4,
};

inline constexpr std::array<const char*, 5> kWorkerStateNames = {
    "Idle", "Spawned", "WalkToSegment", "WalkToBuildSegment", "Build",
};

// The colour's name ("RED"); "UNKNOWN" outside the three teams.
inline const char* WorkerColorName(WorkerColor color) {
    const int index = static_cast<int>(color);
    return index >= 0 && index < static_cast<int>(kWorkerColorNames.size()) ? kWorkerColorNames[index] : "UNKNOWN";
}

}  // namespace bw
