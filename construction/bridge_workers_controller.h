#pragma once
// BridgeWorkersController: one worker's state machine. A worker walks from its spawn point
// along its team's spawn path and surface path onto the bridge, asks the segment manager for a
// target, walks to it and builds it in timed build cycles, one hit per cycle. When its segment
// is finished it asks for the next one; when nothing is left it waits in Idle for the workers
// manager's wake-up; when its team's area is done it deactivates itself. YELLOW workers follow
// the asphalt front between random spots of the row the asphalt has reached.
//
// It drives its object's Animator ("Run", "RunMultiplier", "BuildMultiplier" and the triggers
// "Welding", "Dig", "Asphalting") and, for RED workers, the three welding effects under
// weldSparksParticleHolder.

#include <limits>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "construction/segment_data.h"
#include "construction/worker_types.h"
#include "engine/core/component.h"

namespace bw {

class Animator;

class BridgeWorkersController : public Component {
public:
    // ---- set by the scene (the worker template) ----
    WorkerColor workerColor = WorkerColor::RED;
    GameObject* weldSparksParticleHolder = nullptr;  // children 0, 1, 2: the welding effects

    // ---- kept ----
    WorkerState workerState = WorkerState::Idle;
    int targetPathIndex = 0;  // next point on the current path; 0 after every state change
    SegmentData* targetSegmentDataGirder = nullptr;
    SegmentData* targetSegmentDataConcrete = nullptr;
    SegmentData* targetSegmentDataAsphalt = nullptr;  // a girder of the current asphalt row
    Animator* animator = nullptr;
    float buildTimer = 0.0f;  // game time at which the current build cycle started
    bool buildFlag = false;   // the current cycle's hit is still to come
    float speedParamWalk = 0.0f;
    float speedParamBuild = 0.0f;
    float speedParamBuildAnim = 0.0f;
    // Empty before the first selection; afterwards one index, the segment the hits go to.
    std::vector<SegmentIndex> targetSegmentIndicesListGirder;
    std::vector<SegmentIndex> targetSegmentIndicesListConcrete;
    bool isTeleported = false;
    bool canAsphaltFurther = false;
    bool isBoughtNow = false;

    // ---- called by other components ----

    // Right after the template was copied: Spawned, at point 0 of the spawn path, speeds 1.
    void Init();
    void SetWorkerState(WorkerState state);
    // Speed factors from the workers manager's multiplier m (and the tap speed-up bonus).
    void SetupSpeeds(float multiplier);
    // Only in Idle: look for work of the team, as after a finished segment.
    void WakeUpFromIdleGirder();
    void WakeUpFromIdleConcrete();
    void WakeUpFromIdleAsphalt();
    // The first entry of the target list; none when there is none.
    std::optional<SegmentIndex> GetTargetCubeIndexGirder() const;
    std::optional<SegmentIndex> GetTargetCubeIndexConcrete() const;
    // First-frame placement: on a bridge played before, a spawned worker appears at work.
    void Teleport(WorkerColor color, bool boughtNow);
    // Hides the object and disables this controller for the rest of the scene.
    void Deactivate();

    // Length of one build cycle in seconds: 1.2 / clamp(speedParamBuild, 1, 3).
    float BuildCycleSeconds() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWorkersController"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void UpdateGirderOrConcrete();
    void UpdateAsphalt();
    // The team's hit of the current build cycle, and YELLOW's end-of-cycle rule.
    void HitGirderOrConcrete();
    void HitAsphalt();
    void EndAsphaltCycle(bool areaDone);

    // One step toward point targetPathIndex of path; true once the path's last point is reached.
    bool FollowPath(const GameObject* path);
    bool PathStep(const glm::vec3& point);
    bool SegmentApproachStep();
    bool DoneRowStep();
    void TurnToward(const glm::vec3& point);

    // The RED and BLUE wake-up: the layer is the worker's team's.
    void WakeUpToNextSegment();
    // Asks for the next segment of the team's layer; true (and the target set) when found.
    bool FindNextSegment();
    // After a selection found nothing: deactivated when the area is done, else Idle.
    void IdleOrDeactivate(bool areaDone);
    bool TeamAreaDone() const;
    SegmentData* TargetSegment() const;
    bool MachinesApart() const;  // the asphalt machine is more than 2 units from the concrete one
    void SetWeldEffect(int index, bool playing);

    bool hasRun = false;  // Start ran: the first-frame placement is behind us
    // TurnToward's last yaw, its parent's rotation then and the local rotation it gave
    // (NaN: none yet).
    glm::vec2 turnedFacing{std::numeric_limits<float>::quiet_NaN()};
    glm::quat turnedParentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat turnedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace bw
