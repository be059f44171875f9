/*
 * Runs bridge workers frame by frame: Update advances a state machine whose changes go through
 * SetWorkerState, which resets the path index and, on entering Build, starts a timed cycle. RED
 * and BLUE share one flow, in which FindNextSegment stores a target, SegmentApproachStep walks to
 * it and a build cycle lands one hit. YELLOW has its own flow, gated by finished rows ahead and by
 * the gap between the machines, and walks between spots while still in Build. Targets, layer
 * heights and area-done flags come from the segment manager, which is looked up on use and may be
 * null. SetupSpeeds has to run before a walking step covers any distance, since the speed factors
 * start at zero.
 */
#include "construction/bridge_workers_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_paths.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_audio_manager.h"

namespace bw {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kPathArrivalDistance = 0.01f;
constexpr float kPathClimbSpeed = 20.0f;      // height units per second on a path
constexpr float kSegmentClimbSpeed = 10.0f;   // height units per second toward the layer height
constexpr float kMachineHoldDistance = BridgeMachinesManager::kHoldDistance;  // YELLOW waits this close

// Moves from toward to by at most maxStep.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 offset = to - from;
    const float distance = glm::length(offset);
    // Returning the target itself lets repeated steps end exactly on it, without overshoot or
    // rounding drift. The zero test also keeps the division below away from a zero length.
    if (distance <= maxStep || distance == 0.0f) {
        return to;
    }
    return from + offset / distance * maxStep;
}

float MoveTowards(float from, float to, float maxStep) {
    if (std::abs(to - from) <= maxStep) {
        return to;
    }
    return from + (to > from ? maxStep : -maxStep);
}

// Arrival at a segment or spot whose position is c, walking toward the point target.
bool ArrivedAt(const glm::vec3& position, const glm::vec3& c, const glm::vec3& target) {
    // Two ways to arrive. Level with c to within 0.1, being up to 1 unit from the target is
    // enough. At another height, for example on top of a tall segment, the distance to the target
    // is ignored and x and z must both be within 0.1 of c.
    if (std::abs(position.y - c.y) < 0.1f) {
        return glm::length(target - position) <= 1.0f;
    }
    return std::abs(position.x - c.x) < 0.1f && std::abs(position.z - c.z) < 0.1f;
}

bool BreakTimeShown() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && canvas->breakTimePanel && canvas->breakTimePanel->activeInHierarchy();
}

int AsphaltRow() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    return segments ? segments->lastRowIndexAsphalt : 0;
}

}  // namespace

// Visits just the two fields the scene sets; run-time state such as workerState and the speed
// factors is left out.
void BridgeWorkersController::Reflect(FieldVisitor& visitor) {
    visitor.FieldEnum("workerColor", workerColor, kWorkerColorNames);
    visitor.Field("weldSparksParticleHolder", weldSparksParticleHolder);
}

void BridgeWorkersController::Awake() {
    // Fetched before the state change below, because SetWorkerState drives the animator and skips
    // it while the pointer is null.
    animator = GetComponent<Animator>();
    SetWorkerState(WorkerState::Idle);
}

void BridgeWorkersController::Init() {
    SetWorkerState(WorkerState::Spawned);
    const BridgeWorkersPaths* paths = BridgeWorkersPaths::instance;
    const GameObject* spawnPath = paths ? paths->SpawnPath(workerColor) : nullptr;
    if (spawnPath && spawnPath->ChildCount() > 0) {
        gameObject()->SetPosition(spawnPath->Child(0)->Position());
    }
    // The worker already stands on point 0, so walking starts at point 1. This has to follow
    // SetWorkerState, which sets the index back to 0.
    targetPathIndex = 1;
    SetupSpeeds(1.0f);
}

void BridgeWorkersController::Start() {
    Teleport(workerColor, isBoughtNow);
}

// ---- states ----

void BridgeWorkersController::SetWorkerState(WorkerState state) {
    // Path progress belongs to one state: the surface path starts again at its point 0 after the
    // spawn path ends. Even re-entering the same state resets it.
    targetPathIndex = 0;
    workerState = state;
    switch (state) {
        case WorkerState::Idle:
            if (animator) {
                animator->SetBool("Run", false);
            }
            break;
        case WorkerState::Spawned:
        case WorkerState::WalkToSegment:
        case WorkerState::WalkToBuildSegment:
            if (animator) {
                animator->SetBool("Run", true);
                animator->SetFloat("RunMultiplier", speedParamWalk);
            }
            // Effect 0 starts with walking and is not touched by Build, which adds effects 1 and
            // 2; the next walk stops those two again.
            if (workerColor == WorkerColor::RED) {
                SetWeldEffect(0, true);
                SetWeldEffect(1, false);
                SetWeldEffect(2, false);
            }
            break;
        case WorkerState::Build:
            if (animator) {
                animator->SetBool("Run", false);
                animator->SetFloat("BuildMultiplier", speedParamBuildAnim);
            }
            switch (workerColor) {
                case WorkerColor::RED:
                    if (animator) {
                        animator->SetTrigger("Welding");
                    }
                    SetWeldEffect(1, true);
                    SetWeldEffect(2, true);
                    break;
                case WorkerColor::BLUE:
                    if (animator) {
                        animator->SetTrigger("Dig");
                    }
                    break;
                case WorkerColor::YELLOW:
                    if (animator) {
                        animator->SetTrigger("Asphalting");
                    }
                    break;
            }
            // The cycle is timed from now, not from the planned end of the last one, so time
            // overrun by a late frame is not carried over. Setting buildFlag arms exactly one hit
            // for this cycle.
            buildTimer = Time::time;
            buildFlag = true;
            break;
    }
}

// The tap bonus applies only to multipliers above 1. With multiplier 2, the bonus active and a
// build speed of 1, build becomes 2.6 and walk 3.0; with multiplier 1 both stay at 1 even while
// the bonus is active. The build animation follows the walk factor, not the build factor.
void BridgeWorkersController::SetupSpeeds(float multiplier) {
    float build = multiplier;
    float walk = multiplier;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (multiplier > 1.0f && game && game->tapSpeedupActive) {
        build = multiplier * 1.3f;
        walk = multiplier * 1.5f;
    }
    const float buildSpeed = game ? game->GetBuildSpeedMultiplier() : 1.0f;
    speedParamWalk = walk * buildSpeed;
    speedParamBuild = build * buildSpeed;
    speedParamBuildAnim = walk * buildSpeed;
}

float BridgeWorkersController::BuildCycleSeconds() const {
    // The clamp keeps a cycle between 0.4 and 1.2 seconds and rules out a division by zero while
    // speedParamBuild is still 0. A factor of 2.6 gives about 0.46 seconds.
    return 1.2f / std::clamp(speedParamBuild, 1.0f, 3.0f);
}

void BridgeWorkersController::Deactivate() {
    SetEnabled(false);
    gameObject()->SetActive(false);
}

// ---- per frame ----

void BridgeWorkersController::Update() {
    if (workerColor == WorkerColor::YELLOW) {
        UpdateAsphalt();
    } else {
        UpdateGirderOrConcrete();
    }
}

void BridgeWorkersController::UpdateGirderOrConcrete() {
    const BridgeWorkersPaths* paths = BridgeWorkersPaths::instance;
    switch (workerState) {
        case WorkerState::Idle:
            if (TeamAreaDone()) {
                Deactivate();
                return;
            }
            SetWorkerState(WorkerState::Idle);
            // A RED worker that still holds a target goes back to it without a wake-up, unless the
            // break panel is showing. FindNextSegment leaves the old target in place when it finds
            // nothing, so this also makes RED ask again after another build cycle. BLUE stays here
            // until woken.
            if (workerColor == WorkerColor::RED && !BreakTimeShown() && TargetSegment()) {
                SetWorkerState(WorkerState::WalkToBuildSegment);
            }
            break;
        case WorkerState::Spawned:
            // A missing path counts as finished, so a worker without paths still moves on to look
            // for work.
            if (FollowPath(paths ? paths->SpawnPath(workerColor) : nullptr)) {
                SetWorkerState(WorkerState::WalkToSegment);
            }
            break;
        case WorkerState::WalkToSegment:
            if (FollowPath(paths ? paths->SurfacePath(workerColor) : nullptr)) {
                if (FindNextSegment()) {
                    SetWorkerState(WorkerState::WalkToBuildSegment);
                } else {
                    IdleOrDeactivate(TeamAreaDone());
                }
            }
            break;
        case WorkerState::WalkToBuildSegment:
            if (SegmentApproachStep()) {
                SetWorkerState(WorkerState::Build);
            }
            break;
        case WorkerState::Build: {
            // The hit comes before the end of the cycle: a frame that passes both (a long frame)
            // still lands the cycle's hit on the segment the cycle belongs to.
            const float cycle = BuildCycleSeconds();
            // The hit lands 30 percent into the cycle: at 0.36 seconds of a 1.2 second cycle, at
            // 0.12 of a 0.4 second one.
            if (buildFlag && Time::time - buildTimer > 0.3f * cycle) {
                buildFlag = false;
                HitGirderOrConcrete();
            }
            if (workerState == WorkerState::Build && Time::time - buildTimer > cycle) {
                const SegmentData* target = TargetSegment();
                // A segment can need several cycles, and the target may be finished by the time
                // this one ends. A missing target is handled the same way, which is how a worker
                // that had nothing to walk to gets a new selection.
                if (!target || target->segmentDone) {
                    if (FindNextSegment()) {
                        SetWorkerState(WorkerState::WalkToBuildSegment);
                    } else {
                        IdleOrDeactivate(TeamAreaDone());
                    }
                } else {
                    // Re-entering Build restarts the timer and arms the next hit on the same
                    // segment.
                    SetWorkerState(WorkerState::Build);
                }
            }
            break;
        }
    }
}

void BridgeWorkersController::HitGirderOrConcrete() {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const std::vector<SegmentIndex>& list =
        workerColor == WorkerColor::RED ? targetSegmentIndicesListGirder : targetSegmentIndicesListConcrete;
    // Without a selected index the cycle passes with neither hit nor sound, and its end asks for a
    // segment.
    if (!segments || list.empty()) {
        return;
    }
    BridgeAudioManager* audio = BridgeAudioManager::instance;
    if (workerColor == WorkerColor::RED) {
        segments->GirderSegmentBuild(list.front(), gameObject()->Position());
        if (audio) audio->PlayGirderSound();
    } else {
        segments->ConcreteSegmentBuild(list.front(), gameObject()->Position());
        if (audio) audio->PlayConcreteSound();
    }
}

void BridgeWorkersController::UpdateAsphalt() {
    const BridgeWorkersPaths* paths = BridgeWorkersPaths::instance;
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const bool areaDone = segments && segments->areaDoneFlagYellow;
    switch (workerState) {
        // YELLOW does nothing of its own accord in Idle, not even a check for a finished area;
        // WakeUpFromIdleAsphalt brings it back to work.
        case WorkerState::Idle:
        case WorkerState::WalkToBuildSegment:
            break;
        case WorkerState::Spawned:
            if (FollowPath(paths ? paths->SpawnPath(workerColor) : nullptr)) {
                SetWorkerState(WorkerState::WalkToSegment);
            }
            break;
        case WorkerState::WalkToSegment:
            if (FollowPath(paths ? paths->SurfacePath(workerColor) : nullptr)) {
                targetSegmentDataAsphalt = segments ? segments->CheckIfRowIsDoneForAsphalt(AsphaltRow()).second : nullptr;
                // DoneRowStep takes a single step here. Unless that step already arrives and the
                // machines are far enough apart, the worker goes Idle; a later wake-up starts
                // Build where it stands, and the rest of the walk is made at the end of the
                // cycles.
                if (DoneRowStep() && MachinesApart()) {
                    SetWorkerState(WorkerState::Build);
                } else {
                    IdleOrDeactivate(areaDone);
                }
            }
            break;
        case WorkerState::Build: {
            // As for RED and BLUE, the hit before the end of the cycle.
            const float cycle = BuildCycleSeconds();
            if (buildFlag && Time::time - buildTimer > 0.3f * cycle) {
                buildFlag = false;
                HitAsphalt();
            }
            // The state is read again because HitAsphalt may just have switched to Idle, and then
            // the cycle must not be ended as well.
            if (workerState == WorkerState::Build && Time::time - buildTimer > cycle) {
                EndAsphaltCycle(areaDone);
            }
            break;
        }
    }
}

void BridgeWorkersController::HitAsphalt() {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments) {
        return;
    }
    // Asphalt needs finished work well ahead of its front: with the front at row 4, row 13 has to
    // be ready. The answer is kept in canAsphaltFurther, which EndAsphaltCycle reads later in the
    // cycle.
    const bool ready = segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt + 9).first;
    canAsphaltFurther = ready;
    if (ready) {
        segments->AsphaltSegmentBuild(gameObject()->Position());
        if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayAsphaltSound();
        // The row index is read again after the build call, so the next spot is taken from
        // wherever the front is now.
        targetSegmentDataAsphalt = segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt).second;
    } else {
        SetWorkerState(WorkerState::Idle);
    }
}

// Once the cycle time is over this runs every frame until the worker arrives at its spot, since
// the state stays Build and the timer is not restarted. No second hit can land during that walk
// because buildFlag is already false.
void BridgeWorkersController::EndAsphaltCycle(bool areaDone) {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    BridgeMachinesManager* machines = BridgeMachinesManager::instance;
    if (!canAsphaltFurther || areaDone) {
        if (areaDone) {
            Deactivate();
            return;
        }
        if (machines) {
            machines->TurnParticlesOnAsphalt(false);
        }
        SetWorkerState(WorkerState::Idle);
        return;
    }
    const bool blueDone = segments && segments->areaDoneFlagBlue;
    // While concrete work remains, YELLOW pauses when the machines are closer than the hold
    // distance. Once BLUE's area is done the gap no longer matters.
    if (!blueDone && machines && machines->DistanceBetweenMachines() < kMachineHoldDistance) {
        SetWorkerState(WorkerState::Idle);
        machines->TurnParticlesOnAsphalt(false);
        return;
    }
    if (!targetSegmentDataAsphalt) {
        // The row nine ahead was ready but the asphalt front's own row was not, so the hit found
        // no spot to walk to. Look again instead of waiting for an arrival that cannot come; with
        // still no spot, wait for the next wake-up.
        targetSegmentDataAsphalt =
            segments ? segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt).second : nullptr;
        if (!targetSegmentDataAsphalt) {
            if (machines) {
                machines->TurnParticlesOnAsphalt(false);
            }
            SetWorkerState(WorkerState::Idle);
            return;
        }
    }
    // Arrival starts the next cycle; until then each frame takes one more step toward the spot.
    if (DoneRowStep()) {
        SetWorkerState(WorkerState::Build);
    }
}

// ---- wake-ups and placement ----

void BridgeWorkersController::WakeUpFromIdleGirder() {
    // Both wake-ups do the same thing: the team searched for is decided by workerColor, not by
    // which of the two is called.
    WakeUpToNextSegment();
}

void BridgeWorkersController::WakeUpFromIdleConcrete() {
    WakeUpToNextSegment();
}

void BridgeWorkersController::WakeUpToNextSegment() {
    // A worker that is walking or building keeps its target, so a wake-up sent to it changes
    // nothing.
    if (workerState != WorkerState::Idle) {
        return;
    }
    if (FindNextSegment()) {
        SetWorkerState(WorkerState::WalkToBuildSegment);
    } else if (TeamAreaDone()) {
        Deactivate();
    }
}

void BridgeWorkersController::WakeUpFromIdleAsphalt() {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (workerState != WorkerState::Idle || !segments) {
        return;
    }
    // The same nine-row rule as in HitAsphalt. The spot found next may still be null, in which
    // case EndAsphaltCycle searches again.
    if (segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt + 9).first) {
        targetSegmentDataAsphalt = segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt).second;
        SetWorkerState(WorkerState::Build);
    } else {
        IdleOrDeactivate(segments->areaDoneFlagYellow);
    }
}

void BridgeWorkersController::Teleport(WorkerColor color, bool boughtNow) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // Placement happens at most once, and not for a newly bought worker or on the first play of a
    // level; those walk in along the spawn path.
    if (isTeleported || boughtNow || !segments || (game && game->firstTimeThisLevel)) {
        return;
    }
    if (color == WorkerColor::YELLOW) {
        targetSegmentDataAsphalt = segments->CheckIfRowIsDoneForAsphalt(segments->lastRowIndexAsphalt).second;
        // Without a spot the worker is left in its current state and isTeleported stays false.
        if (targetSegmentDataAsphalt && targetSegmentDataAsphalt->segmentGO) {
            gameObject()->SetPosition(targetSegmentDataAsphalt->segmentGO->Position() + kUp);
            isTeleported = true;
            SetWorkerState(WorkerState::Build);
        }
        return;
    }
    // Going straight to Build skips both paths and the approach. If the segment has no object the
    // position is left alone, but the worker still counts as teleported.
    if (FindNextSegment()) {
        const SegmentData* target = TargetSegment();
        if (target && target->segmentGO) {
            gameObject()->SetPosition(target->segmentGO->Position() + kUp);
        }
        isTeleported = true;
        SetWorkerState(WorkerState::Build);
    }
}

std::optional<SegmentIndex> BridgeWorkersController::GetTargetCubeIndexGirder() const {
    if (targetSegmentIndicesListGirder.empty()) {
        return std::nullopt;
    }
    return targetSegmentIndicesListGirder.front();
}

std::optional<SegmentIndex> BridgeWorkersController::GetTargetCubeIndexConcrete() const {
    if (targetSegmentIndicesListConcrete.empty()) {
        return std::nullopt;
    }
    return targetSegmentIndicesListConcrete.front();
}

// ---- helpers ----

bool BridgeWorkersController::FindNextSegment() {
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments) {
        return false;
    }
    const glm::vec3 position = gameObject()->Position();
    if (workerColor == WorkerColor::RED) {
        // The manager fills the list in place, and a true result has to mean it is not empty,
        // since front() is read next. Index and data must describe the same segment: hits use the
        // index, while walking and the done check use the data. On failure the data pointer keeps
        // its earlier value.
        if (!segments->GetNextDigCubeListGirder(position, targetSegmentIndicesListGirder)) {
            return false;
        }
        targetSegmentDataGirder = segments->GetSegmentData(targetSegmentIndicesListGirder.front(), workerColor);
        return true;
    }
    if (!segments->GetNextDigCubeListConcrete(position, targetSegmentIndicesListConcrete)) {
        return false;
    }
    targetSegmentDataConcrete = segments->GetSegmentData(targetSegmentIndicesListConcrete.front(), workerColor);
    return true;
}

void BridgeWorkersController::IdleOrDeactivate(bool areaDone) {
    if (areaDone) {
        Deactivate();
    } else {
        SetWorkerState(WorkerState::Idle);
    }
}

bool BridgeWorkersController::TeamAreaDone() const {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // Without a manager the area counts as unfinished, so the worker waits instead of being
    // deactivated.
    if (!segments) {
        return false;
    }
    switch (workerColor) {
        case WorkerColor::RED: return segments->areaDoneFlagRed;
        case WorkerColor::BLUE: return segments->areaDoneFlagBlue;
        case WorkerColor::YELLOW: return segments->areaDoneFlagYellow;
    }
    return false;
}

SegmentData* BridgeWorkersController::TargetSegment() const {
    // Meant for RED and BLUE; YELLOW keeps its spot in targetSegmentDataAsphalt and would get the
    // girder target here.
    return workerColor == WorkerColor::BLUE ? targetSegmentDataConcrete : targetSegmentDataGirder;
}

bool BridgeWorkersController::MachinesApart() const {
    const BridgeMachinesManager* machines = BridgeMachinesManager::instance;
    // The comparison is strict: at exactly the hold distance a worker coming off the path does not
    // start, while EndAsphaltCycle lets one already building go on.
    return !machines || machines->DistanceBetweenMachines() > kMachineHoldDistance;
}

void BridgeWorkersController::SetWeldEffect(int index, bool playing) {
    // The cast turns a negative index into a huge one, so this one comparison rejects both ends of
    // the range.
    if (!weldSparksParticleHolder || static_cast<size_t>(index) >= weldSparksParticleHolder->ChildCount()) {
        return;
    }
    ParticleEffect* effect = weldSparksParticleHolder->Child(index)->GetComponent<ParticleEffect>();
    if (!effect) {
        return;
    }
    if (playing) {
        effect->Play();
    } else {
        effect->Stop();
    }
}

// ---- movement ----

bool BridgeWorkersController::FollowPath(const GameObject* path) {
    const int count = path ? static_cast<int>(path->ChildCount()) : 0;
    // A null, empty or completed path is finished at once. With three points and a start at index
    // 1, the worker reaches points 1 and 2, the index becomes 3 and the call returns true in that
    // same frame. At most one point is passed per frame.
    if (targetPathIndex >= count) {
        return true;
    }
    if (PathStep(path->Child(targetPathIndex)->Position())) {
        ++targetPathIndex;
    }
    return targetPathIndex >= count;
}

bool BridgeWorkersController::PathStep(const glm::vec3& point) {
    if (animator) {
        animator->SetBool("Run", true);
        // Sent on every step, so a speed changed by SetupSpeeds during the walk shows in the
        // animation without a state change.
        animator->SetFloat("RunMultiplier", speedParamWalk);
    }
    const float dt = Time::deltaTime;
    glm::vec3 position = MoveTowards(gameObject()->Position(), point, speedParamWalk * 2.0f * dt);
    // Height is corrected a second time, on top of the straight step. At walk factor 1 and a 0.02
    // second frame the step covers up to 0.04 units, while this adds up to 0.4 of climb, so the
    // worker reaches the point's height early and then walks level.
    position.y = MoveTowards(position.y, point.y, kPathClimbSpeed * dt);
    gameObject()->SetPosition(position);
    TurnToward(point);
    return glm::length(point - position) < kPathArrivalDistance;
}

bool BridgeWorkersController::SegmentApproachStep() {
    const SegmentData* target = TargetSegment();
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!target || !target->segmentGO || !segments) {
        return true;  // nothing to walk to: the build cycle finds it and asks again
    }
    const glm::vec3 c = target->segmentGO->Position();
    const float h = target->segmentSize;
    glm::vec3 point = c;
    // The order of the cases matters: done wins over obstacle, and obstacle over team colour. With
    // c at height 0 and h = 1, the point is at 0 when done, at 1 for an obstacle, at 2 for RED and
    // at 1 for BLUE.
    if (target->segmentDone) {
        point = c;
    } else if (target->isObstacle) {
        point = c + kUp;
    } else if (workerColor == WorkerColor::RED) {
        point = c + h * kUp + kUp;
    } else {
        point = c + h * kUp;
    }
    const float dt = Time::deltaTime;
    glm::vec3 position = MoveTowards(gameObject()->Position(), point, speedParamWalk * 2.0f * dt);
    // The layer height is looked up at the position just stepped to and pulls the worker onto the
    // surface there. The final height can therefore differ from the point's, which is why
    // ArrivedAt also accepts a match in x and z alone.
    const float layerHeight = workerColor == WorkerColor::RED ? segments->GetLayerPosYGirder(position)
                                                              : segments->GetLayerPosYConcrete(position);
    position.y = MoveTowards(position.y, layerHeight, kSegmentClimbSpeed * dt);
    gameObject()->SetPosition(position);
    TurnToward(point);
    return ArrivedAt(position, c, point);
}

bool BridgeWorkersController::DoneRowStep() {
    const SegmentData* spot = targetSegmentDataAsphalt;
    // False means both "not there yet" and "no spot", so EndAsphaltCycle checks for a missing spot
    // first; otherwise it would wait for an arrival that never comes.
    if (!spot || !spot->segmentGO) {
        return false;
    }
    const glm::vec3 point = spot->segmentGO->Position() + kUp;
    if (animator) {
        animator->SetBool("Run", true);
        animator->SetFloat("RunMultiplier", speedParamWalk);
    }
    const glm::vec3 position = MoveTowards(gameObject()->Position(), point, speedParamWalk * 2.0f * Time::deltaTime);
    gameObject()->SetPosition(position);
    TurnToward(point);
    // The point serves as both centre and target, so at matching height the worker stops up to 1
    // unit short of it.
    return ArrivedAt(position, point, point);
}

void BridgeWorkersController::TurnToward(const glm::vec3& point) {
    GameObject& self = *gameObject();
    const glm::vec3 offset = point - self.Position();
    // Directly above or below the point there is no heading to take, and the length used as
    // divisor would be zero; the old rotation stays.
    if (offset.x == 0.0f && offset.z == 0.0f) {
        return;
    }
    // Facing +Z at yaw 0; the yaw turns +Z toward +X. The turn about y by the angle whose
    // cosine is z / length and sine x / length is the quaternion (cos(a/2), 0, sin(a/2), 0),
    // from the half-angle formulas: no angle is ever computed.
    const float length = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const glm::vec2 facing{offset.x / length, offset.z / length};
    // Walking straight keeps the heading: under the same parent rotation, the rotation set last
    // time still stands.
    const glm::quat parentRotation = self.Parent() ? self.Parent()->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // All three must match: the heading, the parent's rotation and the object's own rotation, so a
    // turn made by other code is noticed and redone. The initial NaN heading equals nothing, which
    // forces the first call through.
    if (facing == turnedFacing && std::memcmp(&parentRotation, &turnedParentRotation, sizeof parentRotation) == 0 &&
        std::memcmp(&self.localRotation(), &turnedRotation, sizeof turnedRotation) == 0) {
        return;
    }
    // facing.y holds the z part. Facing +X gives (0.707, 0, 0.707, 0), a quarter turn; facing -X
    // flips the sign of the sine through copysign. The max guards against rounding that pushes
    // facing.y just past 1 or -1, where the square root would give NaN.
    const float halfCos = std::sqrt(std::max(0.0f, (1.0f + facing.y) * 0.5f));
    const float halfSin = std::copysign(std::sqrt(std::max(0.0f, (1.0f - facing.y) * 0.5f)), facing.x);
    self.SetRotation(glm::quat(halfCos, 0.0f, halfSin, 0.0f));
    turnedFacing = facing;
    turnedParentRotation = parentRotation;
    // Read back from the object instead of being worked out here, so the byte comparison in the
    // next call matches exactly.
    turnedRotation = self.localRotation();
}

}  // namespace bw
