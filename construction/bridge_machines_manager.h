#pragma once
// BridgeMachinesManager: the concrete machine of the BLUE team and the asphalt machine of the
// YELLOW team. It puts them where they were left, drives each one along the bridge behind its
// team's completed rows at one unit per second, holds the asphalt machine back while it is
// within 2 units of the concrete machine, switches their particle effects on and off, saves
// their positions and parks them at their end positions once their team's area is done.
//
// Rows follow each other toward lower world x, so "left" (-1, 0, 0) points toward the unbuilt
// end; the machines move along x only.

#include <string>
#include <vector>

#include "core/bridge_save_load_manager.h"
#include "engine/core/component.h"

namespace bw {

class GameObject;

class BridgeMachinesManager : public Component {
public:
    // ---- set by the scene ----
    std::vector<GameObject*> machines;      // [0] asphalt machine (YELLOW), [1] concrete machine (BLUE)
    std::vector<GameObject*> particlesRoot;  // [0] asphalt effects, [1] concrete effects (direct children)
    GameObject* machineConcreteEndPos = nullptr;
    GameObject* machineAsphaltEndPos = nullptr;

    // The machines manager of the running bridge scene, or null.
    static inline BridgeMachinesManager* instance = nullptr;

    // ---- called by other components ----

    // Restore: a machine whose team is done goes to its end position and is hidden; otherwise
    // it takes its saved x and z (default: where it stands) and its effects are switched on.
    void PlaceMachines();
    // Switches the emission of the team's machine effects; nothing when the team has no worker.
    void TurnParticlesOnConcrete(bool on);
    void TurnParticlesOnAsphalt(bool on);

    GameObject* AsphaltMachine() const;
    GameObject* ConcreteMachine() const;
    // Straight-line distance between the two machines; a large value when one is missing.
    float DistanceBetweenMachines() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeMachinesManager"; }
    void Reflect(FieldVisitor& visitor) override;
    // Becomes instance and switches every machine effect's emission off.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The machines move at this speed, whatever the speed upgrades.
    static constexpr float kMachineSpeed = 1.0f;
    // The asphalt machine holds while it is this close to the concrete machine.
    static constexpr float kHoldDistance = 2.0f;

private:
    void SetParticles(size_t rootIndex, bool on);
    bool MayDrive(bool teamFirstWorkerBought) const;
    void StepConcreteMachine(GameObject& machine);
    void StepAsphaltMachine(GameObject& machine);
    static void MoveTowardX(GameObject& machine, float targetX);
    void SavePosition(const GameObject& machine, const std::string& keyX, const std::string& keyZ,
                      BridgeSaveLoadManager::SavedFloatSlot* slots);
    void BuildKeys();
    float MiddleSegmentX(int row) const;  // world x of concrete segment [W / 2, row]

    std::string keyBlueX;
    std::string keyBlueZ;
    std::string keyYellowX;
    std::string keyYellowZ;
    std::string keysBridgeName;  // the bridge name the keys were built for
    // The positions are saved every frame a machine drives: x and z of each machine.
    BridgeSaveLoadManager::SavedFloatSlot blueSlots[2];
    BridgeSaveLoadManager::SavedFloatSlot yellowSlots[2];
};

}  // namespace bw
