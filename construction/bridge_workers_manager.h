#pragma once
// BridgeWorkersManager: the three worker teams of a bridge scene. It spawns the saved number of
// workers of each team on the first frame, adds bought workers, keeps the list of every worker,
// hands them their speeds, wakes idle workers when there may be new work, stops everybody for
// the lunch break and hides the workers when the bridge is finished.

#include <array>
#include <vector>

#include "construction/worker_types.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace bw {

class BridgeWorkersController;

class BridgeWorkersManager : public Component {
public:
    // ---- set by the scene ----
    // Worker templates by WorkerColor: 0 RED, 1 BLUE, 2 YELLOW.
    std::vector<GameObject*> workersTemplates;
    float workersPingTime = 3.0f;  // seconds between periodic wake-ups

    // ---- kept ----
    // Every worker created in this scene, in creation order; deactivated workers stay.
    std::vector<BridgeWorkersController*> workers;
    float timeBuilding = 0.0f;  // working time since the last lunch break
    float lastPingTime = 0.0f;  // game time of the last periodic wake-up
    // Workers each team has received, spawned or bought, indexed by WorkerColor. A team whose
    // template the scene leaves out still counts its workers, it just shows none.
    std::array<int, 3> workerCounts{0, 0, 0};
    // The speed factor f handed to the workers of each team by the last SetupSpeeds.
    std::array<float, 3> teamSpeedFactors{1.0f, 1.0f, 1.0f};

    // The workers manager of the running bridge scene, or null.
    static inline BridgeWorkersManager* instance = nullptr;

    // ---- called by other components ----

    // Hands every worker f = (1 + team speed modifier + 0.5 with the construction manager)
    // x multiplier x 2 while a double speed boost runs x 2 while a quadruple boost runs.
    void SetupSpeeds(float multiplier);
    // Wakes every idle worker to look for work (nothing while the lunch break is shown).
    void OnSomeSegmentDone();
    // Adds one bought worker to the team; it walks in along its paths.
    void AddNewDigger(WorkerColor color);
    // Some worker of that colour is in the list, active or not.
    bool IsThereWorker(WorkerColor color) const;
    // The girder (concrete) segment [x, z] is claimed: a RED (BLUE) worker walking to it or
    // building it has it first in its target list.
    bool AnyDiggerOnCubeGirder(int x, int z) const;
    bool AnyDiggerOnCubeConcrete(int x, int z) const;
    // Hides every worker and disables its controller (the bridge is finished).
    void HideWorkers();

    int WorkerCount(WorkerColor color) const;
    float TeamSpeedFactor(WorkerColor color) const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWorkersManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    // Starts the spawn routine of every team whose area is not done: RED, BLUE, YELLOW.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine SpawnTeam(WorkerColor color);
    // Copies the team's template under this object and sets the worker up.
    BridgeWorkersController* CreateWorker(WorkerColor color, bool boughtNow);
    bool IsBreakTimeShown() const;
};

}  // namespace bw
