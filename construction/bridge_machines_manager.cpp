/*
 * Each frame runs a fixed sequence per machine: hide it if its team's area is done, otherwise
 * check that it may drive, switch its effects on, step it along x and save where it stands. The
 * row to follow and the done flags come from BridgeSegmentManager, and nothing happens in a frame
 * without one. PlaceMachines restores the saved spot through the same keys that the frame loop
 * writes. Both paths call BuildKeys first, because the keys depend on the bridge's name.
 */
#include "construction/bridge_machines_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/particle_effect.h"
#include "game/bridge_game_manager.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

// These index both machines and particlesRoot, so the scene must fill the two lists in the same
// order.
constexpr size_t kAsphalt = 0;
constexpr size_t kConcrete = 1;

const std::string& BridgeName() {
    // Static because the function returns a reference, which must stay valid when there is no game
    // manager.
    static const std::string none;
    return BridgeGameManager::instance ? BridgeGameManager::instance->bridgeName : none;
}

bool IsTutorialBridge() {
    const std::string& name = BridgeName();
    return name == "Park Bridge" || name == "M_Bridge";
}

bool HasWorker(WorkerColor color) {
    return BridgeWorkersManager::instance && BridgeWorkersManager::instance->IsThereWorker(color);
}

}  // namespace

void BridgeMachinesManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("machines", machines);
    visitor.Field("particlesRoot", particlesRoot);
    visitor.Field("machineConcreteEndPos", machineConcreteEndPos);
    visitor.Field("machineAsphaltEndPos", machineAsphaltEndPos);
}

void BridgeMachinesManager::Awake() {
    instance = this;
    for (GameObject* root : particlesRoot) {
        if (!root) continue;
        for (size_t i = 0; i < root->ChildCount(); ++i) {
            if (auto* effect = root->Child(i)->GetComponent<ParticleEffect>()) {
                effect->SetEmissionEnabled(false);
            }
        }
    }
}

void BridgeMachinesManager::OnDestroy() {
    // Another manager may already have taken over in its Awake; clearing unconditionally would
    // drop that one.
    if (instance == this) instance = nullptr;
}

GameObject* BridgeMachinesManager::AsphaltMachine() const {
    return machines.size() > kAsphalt ? machines[kAsphalt] : nullptr;
}

GameObject* BridgeMachinesManager::ConcreteMachine() const {
    return machines.size() > kConcrete ? machines[kConcrete] : nullptr;
}

float BridgeMachinesManager::DistanceBetweenMachines() const {
    const GameObject* asphalt = AsphaltMachine();
    const GameObject* concrete = ConcreteMachine();
    // The largest float never counts as close, so a lone asphalt machine is not held back.
    if (!asphalt || !concrete) return std::numeric_limits<float>::max();
    return glm::distance(asphalt->Position(), concrete->Position());
}

void BridgeMachinesManager::BuildKeys() {
    // Update calls this every frame, so the strings are built only on the first call or after the
    // bridge's name changes. The empty check forces the first build even when no bridge is named
    // yet and both names would match.
    if (!keyBlueX.empty() && keysBridgeName == BridgeName()) return;
    keysBridgeName = BridgeName();
    keyBlueX = BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::MACHINE_BLUE_POS_X, keysBridgeName);
    keyBlueZ = BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::MACHINE_BLUE_POS_Z, keysBridgeName);
    keyYellowX = BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::MACHINE_YELLOW_POS_X, keysBridgeName);
    keyYellowZ = BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::MACHINE_YELLOW_POS_Z, keysBridgeName);
    for (BridgeSaveLoadManager::SavedFloatSlot* slot : {&blueSlots[0], &blueSlots[1], &yellowSlots[0], &yellowSlots[1]}) {
        *slot = {};  // they held the old keys' values
    }
}

void BridgeMachinesManager::PlaceMachines() {
    BuildKeys();
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    struct Placement {
        GameObject* machine;
        GameObject* endPosition;
        bool areaDone;
        const std::string* keyX;
        const std::string* keyZ;
        size_t particles;
    };
    // Without a segment manager neither area counts as done, so both machines take the restore
    // path.
    const Placement placements[] = {
        {ConcreteMachine(), machineConcreteEndPos, segments && segments->areaDoneFlagBlue, &keyBlueX, &keyBlueZ,
         kConcrete},
        {AsphaltMachine(), machineAsphaltEndPos, segments && segments->areaDoneFlagYellow, &keyYellowX, &keyYellowZ,
         kAsphalt},
    };
    for (const Placement& place : placements) {
        if (!place.machine) continue;
        if (place.areaDone) {
            // Without an end position the machine is still hidden, just where it stands.
            if (place.endPosition) place.machine->SetPosition(place.endPosition->Position());
            place.machine->SetActive(false);
            continue;
        }
        // Only x and z are replaced by saved values; the height stays the scene's.
        glm::vec3 position = place.machine->Position();
        position.x = BridgeSaveLoadManager::LoadFloat(*place.keyX, position.x);
        position.z = BridgeSaveLoadManager::LoadFloat(*place.keyZ, position.z);
        place.machine->SetPosition(position);
        // Goes past the worker check of the TurnParticles methods, so the effects run even for a
        // team without workers.
        SetParticles(place.particles, true);
    }
}

void BridgeMachinesManager::TurnParticlesOnConcrete(bool on) {
    if (!HasWorker(WorkerColor::BLUE)) return;
    SetParticles(kConcrete, on);
}

void BridgeMachinesManager::TurnParticlesOnAsphalt(bool on) {
    if (!HasWorker(WorkerColor::YELLOW)) return;
    SetParticles(kAsphalt, on);
}

void BridgeMachinesManager::SetParticles(size_t rootIndex, bool on) {
    if (rootIndex >= particlesRoot.size() || !particlesRoot[rootIndex]) return;
    const GameObject* root = particlesRoot[rootIndex];
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        auto* effect = root->Child(i)->GetComponent<ParticleEffect>();
        // Effects already in the wanted state are skipped, which keeps the per-frame calls from
        // Update down to a comparison.
        if (effect && effect->emissionEnabled != on) effect->SetEmissionEnabled(on);
    }
}

// Ordinary bridges let the machines drive at once. A tutorial bridge needs its tutorial manager,
// and either a finished tutorial or that team's first worker bought.
bool BridgeMachinesManager::MayDrive(bool teamFirstWorkerBought) const {
    if (!IsTutorialBridge()) return true;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    return tutorial && (tutorial->isTutorialDone || teamFirstWorkerBought);
}

void BridgeMachinesManager::Update() {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments) return;
    BuildKeys();
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;

    if (GameObject* asphalt = AsphaltMachine()) {
        if (segments->areaDoneFlagYellow) {
            // Hidden where it stopped; only PlaceMachines moves it to its end position.
            if (asphalt->activeSelf()) asphalt->SetActive(false);
        } else if (MayDrive(tutorial && tutorial->isYellowWorkerBought) && HasWorker(WorkerColor::YELLOW)) {
            // Repeated every frame, so switching the effects off through TurnParticlesOnAsphalt
            // lasts only until the next Update while the machine may drive.
            SetParticles(kAsphalt, true);
            StepAsphaltMachine(*asphalt);
            SavePosition(*asphalt, keyYellowX, keyYellowZ, yellowSlots);
        }
    }
    if (GameObject* concrete = ConcreteMachine()) {
        if (segments->areaDoneFlagBlue) {
            if (concrete->activeSelf()) concrete->SetActive(false);
        } else if (MayDrive(tutorial && tutorial->isBlueWorkerBought) && HasWorker(WorkerColor::BLUE)) {
            SetParticles(kConcrete, true);
            StepConcreteMachine(*concrete);
            SavePosition(*concrete, keyBlueX, keyBlueZ, blueSlots);
        }
    }
}

// Uses the segment manager unchecked, so call it only after Update has found one. The lane is a
// whole-number half: width 5 gives lane 2. A missing segment yields x = 0.
float BridgeMachinesManager::MiddleSegmentX(int row) const {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const SegmentData* middle = segments->GetSegmentDataByIndex(segments->bridgeWidth / 2, row, WorkerColor::BLUE);
    return middle && middle->segmentGO ? middle->segmentGO->Position().x : 0.0f;
}

void BridgeMachinesManager::StepConcreteMachine(GameObject& machine) {
    // A negative row, with no complete row yet, counts as row 0.
    const int row = std::max(0, BridgeSegmentManager::instance->GetLastRowConcrete());
    // Three units behind the last complete concrete row.
    MoveTowardX(machine, MiddleSegmentX(row) + 3.0f);
}

void BridgeMachinesManager::StepAsphaltMachine(GameObject& machine) {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const int row = segments->GetLastRowAsphalt();
    float targetX = 0.0f;
    if (row < 0) {
        // Nothing to lay yet: at the start of row 0, where its concrete stood before the merge
        // of the finished concrete into the lane's first segment moved that one ahead.
        targetX = segments->concreteAxes.origin.x;
    } else {
        const bool ready = segments->CheckIfRowIsDoneForAsphalt(row + 9).first;
        // Subtracting points toward the unbuilt end: with the row's segment at x = -10 the target
        // is -15 when the row nine further on is ready, otherwise -13.
        targetX = MiddleSegmentX(row) - (ready ? 5.0f : 3.0f);
    }
    // The hold ends with the concrete area, since the hidden concrete machine no longer moves away
    // and could block this one for good. The distance includes the sideways gap: with the
    // generated scene's 1.5 units in z, 2 units are reached at about 1.32 along x.
    if (!segments->areaDoneFlagBlue && DistanceBetweenMachines() <= kHoldDistance) return;
    MoveTowardX(machine, targetX);
}

void BridgeMachinesManager::MoveTowardX(GameObject& machine, float targetX) {
    glm::vec3 position = machine.Position();
    const float step = kMachineSpeed * Time::deltaTime;
    const float offset = targetX - position.x;
    // Landing exactly on the target keeps the machine from swinging around it. At 60 frames a
    // second a step is about 0.017, so an offset of 0.01 snaps and one of 0.5 takes a full step.
    if (std::fabs(offset) <= step) {
        position.x = targetX;
    } else {
        position.x += offset > 0.0f ? step : -step;
    }
    machine.SetPosition(position);
}

void BridgeMachinesManager::SavePosition(const GameObject& machine, const std::string& keyX,
                                         const std::string& keyZ, BridgeSaveLoadManager::SavedFloatSlot* slots) {
    const glm::vec3 position = machine.Position();
    // Slot 0 goes with x and slot 1 with z, and both must belong to the machine whose keys are
    // passed.
    BridgeSaveLoadManager::SaveFloat(keyX, position.x, slots[0]);
    BridgeSaveLoadManager::SaveFloat(keyZ, position.z, slots[1]);
}

}  // namespace bw
