#pragma once
// BridgeWorkersManager: the three worker teams of a bridge scene. It keeps how many workers
// each team has and the speed factor it last handed to each team. Spawning the worker objects,
// waking idle workers and the lunch break arrive with the construction subsystem.

#include <array>

#include "construction/worker_types.h"
#include "engine/component.h"

namespace bw {

class BridgeWorkersManager : public Component {
public:
    // ---- kept ----
    // Workers per team, indexed by WorkerColor.
    std::array<int, 3> workerCounts{0, 0, 0};
    // The speed factor f handed to every worker of the team by the last SetupSpeeds.
    std::array<float, 3> teamSpeedFactors{1.0f, 1.0f, 1.0f};

    // The workers manager of the running bridge scene, or null.
    static inline BridgeWorkersManager* instance = nullptr;

    // ---- called by other components ----

    // Recomputes every team's speed factor: f = (1 + team speed modifier + 0.5 with the
    // construction manager) x multiplier x 2 while a double speed boost runs x 2 while a
    // quadruple speed boost runs.
    void SetupSpeeds(float multiplier);
    // Adds one worker to the team (a purchase, or the free red worker on a new bridge).
    void AddNewDigger(WorkerColor color);

    int WorkerCount(WorkerColor color) const;
    float TeamSpeedFactor(WorkerColor color) const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWorkersManager"; }
    void Awake() override;
    // Takes the saved worker-count levels as the teams' sizes.
    void Start() override;
    void OnDestroy() override;
};

}  // namespace bw
