/*
 * Runs the worker teams of a bridge scene from one shared list of controllers. Start launches a
 * spawn routine per unfinished team, and both those routines and later purchases end in
 * CreateWorker, which counts, copies, lists and initialises a worker. Update then drives the rest
 * each frame: it builds up working time towards the lunch break, sends periodic wake-ups and hides
 * everybody once all three areas are done. The segment, game, tutorial and canvas managers are
 * looked up afresh through their static instances and may be null, so each use has a fallback.
 */
#include "construction/bridge_workers_manager.h"

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_controller.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

// Template and table index of a colour: 2 YELLOW, 1 BLUE, 0 for everything else.
size_t TeamIndex(WorkerColor color) {
    switch (color) {
        case WorkerColor::BLUE: return 1;
        case WorkerColor::YELLOW: return 2;
        default: return 0;
    }
}

constexpr std::array<WorkerColor, 3> kTeams = {WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW};

// Without a segment manager no area counts as done, so Start still launches the spawn routines.
bool AreaDone(const BridgeSegmentManager* segments, WorkerColor color) {
    if (!segments) {
        return false;
    }
    switch (color) {
        case WorkerColor::RED: return segments->areaDoneFlagRed;
        case WorkerColor::BLUE: return segments->areaDoneFlagBlue;
        case WorkerColor::YELLOW: return segments->areaDoneFlagYellow;
    }
    return false;
}

bool AllAreasDone(const BridgeSegmentManager* segments) {
    return segments && segments->areaDoneFlagRed && segments->areaDoneFlagBlue && segments->areaDoneFlagYellow;
}

bool AnyAreaDone(const BridgeSegmentManager* segments) {
    return segments && (segments->areaDoneFlagRed || segments->areaDoneFlagBlue || segments->areaDoneFlagYellow);
}

// Without a game manager the count is 0, and SpawnTeam then ends without creating a worker.
int SavedWorkerCount(const BridgeGameManager* game, WorkerColor color) {
    if (!game) {
        return 0;
    }
    switch (color) {
        case WorkerColor::RED: return game->workerLevelWorkerNumberRed;
        case WorkerColor::BLUE: return game->workerLevelWorkerNumberBlue;
        case WorkerColor::YELLOW: return game->workerLevelWorkerNumberYellow;
    }
    return 0;
}

// Only the front of the target list counts as claimed; cells further back stay free for others. A
// worker in WalkToSegment claims nothing yet, even with a target in its list. The empty test must
// come before front(), which is undefined on an empty vector.
bool ClaimsCell(const BridgeWorkersController& worker, WorkerColor team,
                const std::vector<SegmentIndex>& list, int x, int z) {
    if (worker.workerColor != team || list.empty()) {
        return false;
    }
    if (worker.workerState != WorkerState::WalkToBuildSegment && worker.workerState != WorkerState::Build) {
        return false;
    }
    return list.front().coordX == x && list.front().coordZ == z;
}

}  // namespace

// Only the two scene settings are exposed; the worker list, timers, counts and speed factors are
// runtime state and stay out.
void BridgeWorkersManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("workersTemplates", workersTemplates);
    visitor.Field("workersPingTime", workersPingTime);
}

void BridgeWorkersManager::Awake() {
    instance = this;
    workers.clear();
}

void BridgeWorkersManager::OnDestroy() {
    // If another manager has already registered itself in Awake, its pointer must survive the
    // destruction of this one.
    if (instance == this) {
        instance = nullptr;
    }
}

void BridgeWorkersManager::Start() {
    // Counting from now puts the first periodic wake-up a full workersPingTime after the start.
    lastPingTime = Time::time;
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    for (WorkerColor team : kTeams) {
        if (!AreaDone(segments, team)) {
            StartRoutine(SpawnTeam(team));
        }
    }
}

Routine BridgeWorkersManager::SpawnTeam(WorkerColor color) {
    // Read once, so workers bought while the routine is running do not lengthen it. The wait
    // precedes each worker: a count of 3 brings them in after about 1, 2 and 3 seconds, while the
    // other teams' routines run alongside.
    const int count = SavedWorkerCount(BridgeGameManager::instance, color);
    for (int i = 0; i < count; ++i) {
        co_await WaitSeconds(1.0f);
        // The segment manager may restore the area flags after this Start in the same first
        // frame; a second later they are certain.
        if (AreaDone(BridgeSegmentManager::instance, color)) {
            co_return;
        }
        CreateWorker(color, false);
    }
}

BridgeWorkersController* BridgeWorkersManager::CreateWorker(WorkerColor color, bool boughtNow) {
    const size_t team = TeamIndex(color);
    // Counted before anything can fail, so WorkerCount may exceed the number of listed workers. A
    // colour outside the three teams is counted as RED, through TeamIndex.
    ++workerCounts[team];
    const GameObject* source = team < workersTemplates.size() ? workersTemplates[team] : nullptr;
    if (!source) {
        Log::Warningf("BridgeWorkersManager: no worker template for team {}; the worker is counted but not shown",
                      WorkerColorName(color));
        return nullptr;
    }
    GameObject* copy = Instantiate(*source, gameObject());
    BridgeWorkersController* worker = copy ? copy->GetComponent<BridgeWorkersController>() : nullptr;
    if (!worker) {
        Log::Errorf("BridgeWorkersManager: the worker template '{}' has no BridgeWorkersController", source->name);
        return nullptr;
    }
    workers.push_back(worker);
    // Must be set before Init, so that Init can already tell a bought worker from one restored
    // from the save.
    worker->isBoughtNow = boughtNow;
    worker->Init();
    return worker;
}

void BridgeWorkersManager::AddNewDigger(WorkerColor color) {
    CreateWorker(color, true);
}

void BridgeWorkersManager::SetupSpeeds(float multiplier) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    for (WorkerColor team : kTeams) {
        // Stored per team as well as per worker, so TeamSpeedFactor also answers for a team that
        // has no worker in the list. Without a game manager the bare multiplier is the factor.
        teamSpeedFactors[TeamIndex(team)] = game ? game->GetWorkerSpeedFactor(team, multiplier) : multiplier;
    }
    for (BridgeWorkersController* worker : workers) {
        const WorkerColor color = worker->workerColor;
        worker->SetupSpeeds(game ? game->GetWorkerSpeedFactor(color, multiplier) : multiplier);
    }
}

bool BridgeWorkersManager::IsBreakTimeShown() const {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && canvas->breakTimePanel && canvas->breakTimePanel->activeInHierarchy();
}

void BridgeWorkersManager::OnSomeSegmentDone() {
    // Update's periodic wake-up comes through here too, so this one test keeps the whole crew idle
    // for as long as the panel is up.
    if (IsBreakTimeShown()) {
        return;
    }
    for (BridgeWorkersController* worker : workers) {
        switch (worker->workerColor) {
            case WorkerColor::RED: worker->WakeUpFromIdleGirder(); break;
            case WorkerColor::BLUE: worker->WakeUpFromIdleConcrete(); break;
            case WorkerColor::YELLOW: worker->WakeUpFromIdleAsphalt(); break;
        }
    }
}

bool BridgeWorkersManager::IsThereWorker(WorkerColor color) const {
    for (const BridgeWorkersController* worker : workers) {
        if (worker->workerColor == color) {
            return true;
        }
    }
    return false;
}

bool BridgeWorkersManager::AnyDiggerOnCubeGirder(int x, int z) const {
    for (const BridgeWorkersController* worker : workers) {
        if (ClaimsCell(*worker, WorkerColor::RED, worker->targetSegmentIndicesListGirder, x, z)) {
            return true;
        }
    }
    return false;
}

bool BridgeWorkersManager::AnyDiggerOnCubeConcrete(int x, int z) const {
    for (const BridgeWorkersController* worker : workers) {
        if (ClaimsCell(*worker, WorkerColor::BLUE, worker->targetSegmentIndicesListConcrete, x, z)) {
            return true;
        }
    }
    return false;
}

void BridgeWorkersManager::HideWorkers() {
    for (BridgeWorkersController* worker : workers) {
        worker->Deactivate();
    }
}

void BridgeWorkersManager::Update() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;

    // Working time stands still while the panel is shown, so the break itself does not count
    // towards the next one.
    if (!IsBreakTimeShown()) {
        timeBuilding += Time::deltaTime;
    }

    const float breakTime = game ? game->breakTime : 120.0f;
    const bool tutorialDone = !tutorial || tutorial->isTutorialDone;
    // During the tutorial the time keeps growing past the limit, so the break falls due on the
    // first frame after the tutorial is done.
    if (timeBuilding >= breakTime && tutorialDone) {
        // Reset even when the popup is then skipped. With a breakTime of 120 and one area already
        // done, the test simply comes round again after another 120 seconds of work.
        timeBuilding = 0.0f;
        if (!IsBreakTimeShown() && !AnyAreaDone(segments)) {
            for (BridgeWorkersController* worker : workers) {
                worker->SetWorkerState(WorkerState::Idle);
            }
            // The canvas's lunch-break popup: the panel is shown and waits for the taps.
            if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
                canvas->ActivateBreakTime();
            }
        }
    }

    if (Time::time > lastPingTime + workersPingTime) {
        // Set to the current time rather than advanced by the interval, so a long frame causes one
        // wake-up and not a burst. With an interval of 3, a wake-up at 13.1 puts the next one
        // after 16.1.
        lastPingTime = Time::time;
        OnSomeSegmentDone();
    }

    // Repeated every frame once the bridge is finished, so a worker added after that point is
    // hidden as well.
    if (AllAreasDone(segments)) {
        HideWorkers();
    }
}

int BridgeWorkersManager::WorkerCount(WorkerColor color) const {
    return workerCounts[TeamIndex(color)];
}

float BridgeWorkersManager::TeamSpeedFactor(WorkerColor color) const {
    return teamSpeedFactors[TeamIndex(color)];
}

}  // namespace bw
