// The workers manager: spawn timing, purchases, speeds, wake-ups, claims, the lunch break and
// hiding the workers of a finished bridge.

#include <algorithm>

#include <gmock/gmock.h>

#include "engine/render/render_components.h"
#include "tests/scene/bridge_workers_fixture.h"

namespace bw::testing {
namespace {

class WorkersManager : public WorkersSceneTest {};

TEST_F(WorkersManager, SpawnsEachTeamOneWorkerASecondFromTheFirstFrame) {
    SetWorkerLevels(3, 1, 2);
    LoadBridge(1);
    Frame(0.5f);  // first frame at t = 0.5: the spawn routines start
    // Taken after the half-second frame, so arrival times are measured from the moment the
    // routines started and not from the load.
    const float firstFrame = Time::time;

    std::vector<float> redArrivals;
    // Four seconds leave one more second after the third arrival, in which a surplus fourth worker
    // would show up and break the count.
    while (Time::time < firstFrame + 4.0f) {
        const size_t before = Team(WorkerColor::RED).size();
        Frame(0.1f);
        // Growth is noted once per frame, so two workers arriving together would give only one
        // entry and fail the size check. With 0.1 s steps, an arrival after one second falls on
        // the tenth frame.
        if (Team(WorkerColor::RED).size() > before) {
            redArrivals.push_back(Time::time - firstFrame);
        }
    }
    ASSERT_EQ(redArrivals.size(), 3u);
    EXPECT_NEAR(redArrivals[0], 1.0f, 1e-3f);
    EXPECT_NEAR(redArrivals[1], 2.0f, 1e-3f);
    EXPECT_NEAR(redArrivals[2], 3.0f, 1e-3f);
    // The teams spawn side by side, each up to its own level, so the longer red queue does not
    // hold the others back.
    EXPECT_EQ(Team(WorkerColor::BLUE).size(), 1u);
    EXPECT_EQ(Team(WorkerColor::YELLOW).size(), 2u);
    EXPECT_EQ(workers().WorkerCount(WorkerColor::RED), 3);
    EXPECT_THAT(workers().workers.front()->gameObject()->Parent(), workers().gameObject());
}

TEST_F(WorkersManager, ATeamWhoseAreaIsDoneGetsNoWorkersAndNobodyALunchBreak) {
    // Every concrete segment saved as done: the BLUE area is done at restore.
    for (int x = 0; x < kWidth; ++x) {
        for (int z = 0; z < kLength; ++z) {
            // The save keys join prefix, bridge name and cell: lane 2, row 5 gives "Park
            // Bridge2_5" after the prefix. Both the flag and the full size are stored, as for a
            // segment that was really finished.
            const std::string cell = "Park Bridge" + std::to_string(x) + "_" + std::to_string(z);
            Keys::SaveBool(std::string(Keys::SEGMENT_DATA_DONE_CONCRETE) + cell, true);
            Keys::SaveFloat(std::string(Keys::SEGMENT_DATA_SIZE_CONCRETE) + cell, 1.0f);
        }
    }
    SetWorkerLevels(1, 2, 1);
    // Without this the tutorial alone would keep the panel hidden, and the check below would prove
    // nothing about the finished team.
    MarkTutorialDone();
    // The workers manager first: its Start runs before the segment manager has restored the flags.
    nlohmann::json& objects = sceneTemplate["objects"];
    // Returns an iterator into the live array. Both names must exist, because swapping through the
    // end iterator would be undefined behaviour.
    auto named = [&](const char* name) {
        return std::find_if(objects.begin(), objects.end(), [&](const nlohmann::json& o) { return o["name"] == name; });
    };
    std::iter_swap(named("SegmentManager"), named("WorkersManager"));
    LoadBridge(1);
    // Shortened after loading so that the break falls due well within the 600 frames below.
    game().breakTime = 5.0f;
    Frames(10 * 60);

    EXPECT_TRUE(segments().areaDoneFlagBlue);
    EXPECT_FALSE(workers().IsThereWorker(WorkerColor::BLUE));
    EXPECT_TRUE(workers().IsThereWorker(WorkerColor::RED));
    EXPECT_TRUE(workers().IsThereWorker(WorkerColor::YELLOW));
    EXPECT_FALSE(Find("Canvas/BreakTimePanel")->activeSelf()) << "no break once a team is done";
    EXPECT_LT(workers().timeBuilding, 5.0f) << "the timer restarts without a break";
}

TEST_F(WorkersManager, ABoughtWorkerWalksInAlongItsPathsEvenOnABridgePlayedBefore) {
    MarkPlayedBefore();
    LoadBridge(1);
    // One frame only: teams saved for this bridge would not arrive until a second later, so the
    // single BLUE worker found below is the bought one.
    Frame();
    workers().AddNewDigger(WorkerColor::BLUE);
    ASSERT_EQ(Team(WorkerColor::BLUE).size(), 1u);
    // Team returns a temporary vector, but the reference binds to the worker behind the pointer
    // and stays valid after the vector is gone.
    BridgeWorkersController& bought = *Team(WorkerColor::BLUE).front();
    EXPECT_TRUE(bought.isBoughtNow);
    EXPECT_EQ(bought.workerState, WorkerState::Spawned);
    EXPECT_EQ(bought.gameObject()->Position(), glm::vec3(4, 0, 1)) << "at point 0 of its spawn path";

    // The worker gets a frame of its own, and the played-before save must still not have moved it
    // to a place of work.
    Frame();
    EXPECT_FALSE(bought.isTeleported);
    EXPECT_EQ(bought.workerState, WorkerState::Spawned);
}

TEST_F(WorkersManager, SpeedsCombineTheTeamBonusTheManagerAndTheBoosts) {
    SetWorkerLevels(1, 1, 0);
    LoadBridge(1);
    // Workers arrive one second after the first frame, so 90 frames bring in one per team. The
    // size check then guards the front() calls, which would be undefined on an empty team.
    Frames(90);
    ASSERT_EQ(workers().workers.size(), 2u);
    // The team bonus applies to RED only, while the manager's 0.5 and the doubling reach both
    // teams; the difference between 4 and 3 comes from that one field.
    game().redTeamSpeedMod = 0.5f;
    game().constructionManagerActive = true;
    game().workerSpeedDoubleTimer = 10.0f;
    // Read from the game instead of written as a number, so the expected speeds hold whatever this
    // multiplier is.
    const float buildSpeed = game().GetBuildSpeedMultiplier();

    // The fields above must be set first, because this call works out the workers' speeds from
    // them. Its argument is the "x 1" in the messages below.
    workers().SetupSpeeds(1.0f);

    const BridgeWorkersController& red = *Team(WorkerColor::RED).front();
    const BridgeWorkersController& blue = *Team(WorkerColor::BLUE).front();
    EXPECT_FLOAT_EQ(red.speedParamBuild, 4.0f * buildSpeed) << "(1 + 0.5 + 0.5) x 1 x 2";
    EXPECT_FLOAT_EQ(blue.speedParamBuild, 3.0f * buildSpeed) << "(1 + 0 + 0.5) x 1 x 2";
}

TEST_F(WorkersManager, ClaimsCountOnlyWorkersOfTheTeamWalkingToOrBuildingTheSegment) {
    SetWorkerLevels(1, 1, 0);
    LoadBridge(1);
    Frames(90);
    BridgeWorkersController& red = *Team(WorkerColor::RED).front();
    BridgeWorkersController& blue = *Team(WorkerColor::BLUE).front();
    // Each team keeps its targets in its own list, girders for RED and concrete for BLUE, and the
    // two cells differ so that a mix-up of the lists would be seen.
    red.targetSegmentIndicesListGirder = {SegmentIndex{2, 5}};
    blue.targetSegmentIndicesListConcrete = {SegmentIndex{1, 3}};

    struct Case {
        WorkerState state;
        bool claims;
    };
    const Case cases[] = {
        {WorkerState::Idle, false},          {WorkerState::Spawned, false}, {WorkerState::WalkToSegment, false},
        {WorkerState::WalkToBuildSegment, true}, {WorkerState::Build, true},
    };
    // The states are written directly and no frame runs in between, so the controllers cannot
    // change a state or pick another target before the check.
    for (const Case& c : cases) {
        red.workerState = c.state;
        blue.workerState = c.state;
        EXPECT_EQ(workers().AnyDiggerOnCubeGirder(2, 5), c.claims) << kWorkerStateNames[static_cast<int>(c.state)];
        EXPECT_EQ(workers().AnyDiggerOnCubeConcrete(1, 3), c.claims) << kWorkerStateNames[static_cast<int>(c.state)];
    }
    // Both workers are still in Build, the last case of the table, so their claims are active and
    // these refusals come from the colour or the cell, not from the state.
    EXPECT_FALSE(workers().AnyDiggerOnCubeGirder(1, 3)) << "a BLUE worker never claims a girder";
    EXPECT_FALSE(workers().AnyDiggerOnCubeConcrete(2, 5)) << "a RED worker never claims concrete";
    EXPECT_FALSE(workers().AnyDiggerOnCubeGirder(2, 4));
}

TEST_F(WorkersManager, TheLunchBreakStopsEveryWorkerUntilThePanelIsHidden) {
    SetWorkerLevels(2, 1, 0);
    MarkTutorialDone();
    LoadBridge(1);
    // Long enough for all three workers to arrive before the break; the second RED one comes after
    // about two seconds.
    game().breakTime = 20.0f;
    GameObject* panel = Find("Canvas/BreakTimePanel");

    // One second more than the break time, as slack for the frame in which the timer passes the
    // limit.
    ASSERT_TRUE(RunUntil([&] { return panel->activeSelf(); }, 21.0f));
    for (const BridgeWorkersController* worker : workers().workers) {
        EXPECT_EQ(worker->workerState, WorkerState::Idle);
    }
    EXPECT_EQ(workers().timeBuilding, 0.0f);

    Frames(10 * 60);  // the break has no time limit; the timer stands still
    EXPECT_EQ(workers().timeBuilding, 0.0f);
    for (const BridgeWorkersController* worker : workers().workers) {
        EXPECT_EQ(worker->workerState, WorkerState::Idle) << "the periodic wake-up waits for the panel too";
    }

    panel->SetActive(false);  // the sandwich is eaten
    // Wakes the workers at once, so the test need not wait up to three seconds for the periodic
    // wake-up.
    workers().OnSomeSegmentDone();
    Frames(2);
    EXPECT_GT(workers().timeBuilding, 0.0f);
    for (const BridgeWorkersController* worker : workers().workers) {
        EXPECT_NE(worker->workerState, WorkerState::Idle);
    }
}

TEST_F(WorkersManager, ABreakFallingDueWhileThePanelIsShownOnlyRestartsTheTimer) {
    SetWorkerLevels(1, 0, 0);
    MarkTutorialDone();
    LoadBridge(1);
    // The list is empty for the first second, so the emptiness test must stand before front().
    ASSERT_TRUE(RunUntil([&] { return !workers().workers.empty() &&
                                      workers().workers.front()->workerState == WorkerState::Build; },
                         20.0f));
    // The panel is opened by hand, not through a break, so the worker keeps building and any stop
    // would have to come from the overdue timer.
    Find("Canvas/BreakTimePanel")->SetActive(true);
    workers().timeBuilding = 200.0f;  // past breakTime (120 s)
    Frame();
    EXPECT_EQ(workers().timeBuilding, 0.0f);
    EXPECT_EQ(workers().workers.front()->workerState, WorkerState::Build) << "nobody was stopped";
}

TEST_F(WorkersManager, AWorkerBoughtDuringTheTapSpeedUpStartsAtBaseSpeed) {
    LoadBridge(1);
    Frame();
    game().tapSpeedupActive = true;
    // The speed-up is applied before the purchase. The new worker must not inherit it, because
    // speeds change only for workers present when SetupSpeeds is called.
    workers().SetupSpeeds(1.8f);
    workers().AddNewDigger(WorkerColor::RED);
    // New workers are appended, so the bought one is the last in the list.
    const BridgeWorkersController& bought = *workers().workers.back();
    EXPECT_FLOAT_EQ(bought.speedParamWalk, game().GetBuildSpeedMultiplier());

    workers().SetupSpeeds(1.0f);  // the speed-up ends
    EXPECT_FLOAT_EQ(bought.speedParamWalk, game().GetBuildSpeedMultiplier());
    // Now the walk speed is 1.8 x 1.5 = 2.7 times the build multiplier; with an argument of 1.0
    // the extra 1.5 did not appear.
    workers().SetupSpeeds(1.8f);  // the next one reaches it
    EXPECT_FLOAT_EQ(bought.speedParamWalk, 1.8f * 1.5f * game().GetBuildSpeedMultiplier());
}

TEST_F(WorkersManager, NoLunchBreakWhileTheTutorialRuns) {
    LoadBridge(1);
    game().breakTime = 1.0f;
    Frames(120);
    EXPECT_FALSE(Find("Canvas/BreakTimePanel")->activeSelf());
    // The timer runs past the limit of 1 without being set back, unlike the case of a finished
    // team, where it restarts.
    EXPECT_GT(workers().timeBuilding, 1.0f);
}

TEST_F(WorkersManager, AnIdleWorkerIsReExaminedByThePeriodicWakeUp) {
    SetWorkerLevels(0, 1, 0);
    LoadBridge(1);
    ASSERT_TRUE(RunUntil([&] { return !Team(WorkerColor::BLUE).empty() &&
                                      Team(WorkerColor::BLUE).front()->workerState == WorkerState::Idle; },
                         10.0f))
        << "no girder is done, so the BLUE worker finds nothing and waits";
    BridgeWorkersController& blue = *Team(WorkerColor::BLUE).front();

    FinishRows(1, false);  // girders of row 0 done, without anybody being told
    // The wait is one wake-up interval of 3 s plus a small margin. Leaving Idle must lead straight
    // to a walk toward a chosen segment, as the next check shows.
    ASSERT_TRUE(RunUntil([&] { return blue.workerState != WorkerState::Idle; }, 3.1f))
        << "the next ping at most 3 s later finds the new work";
    EXPECT_EQ(blue.workerState, WorkerState::WalkToBuildSegment);
}

TEST_F(WorkersManager, HidesEveryWorkerOnceAllThreeAreasAreDone) {
    SetWorkerLevels(1, 1, 1);
    LoadBridge(1);
    Frames(4 * 60);
    ASSERT_EQ(workers().workers.size(), 3u);
    // The flags are set by hand with the segments unfinished, which shows that the flags alone
    // decide about hiding.
    segments().areaDoneFlagRed = true;
    segments().areaDoneFlagBlue = true;
    segments().areaDoneFlagYellow = true;
    Frame();
    for (const BridgeWorkersController* worker : workers().workers) {
        EXPECT_FALSE(worker->gameObject()->activeSelf());
        EXPECT_FALSE(worker->enabled());
    }
    EXPECT_EQ(workers().workers.size(), 3u) << "workers are never removed from the list";
}

TEST_F(WorkersManager, ThePathMarkersAreInvisible) {
    for (nlohmann::json& object : sceneTemplate["objects"]) {
        if (object["name"] == "Paths") {
            // The first child of the first child is SpawnRed/P0. The renderer is added to the
            // template before loading, so it is there when the paths object starts.
            object["children"][0]["children"][0]["components"] = {{{"type", "MeshRenderer"}, {"mesh", "box"}}};
        }
    }
    LoadBridge(1);
    Frame();
    ASSERT_NE(BridgeWorkersPaths::instance, nullptr);
    const MeshRenderer* marker = Find("Paths/SpawnRed/P0")->GetComponent<MeshRenderer>();
    ASSERT_NE(marker, nullptr);
    // The component stays on the marker and is only switched off, so the point keeps its place in
    // the path.
    EXPECT_FALSE(marker->enabled());
    EXPECT_EQ(BridgeWorkersPaths::instance->SpawnPath(WorkerColor::BLUE), Find("Paths/SpawnBlue"));
    EXPECT_EQ(BridgeWorkersPaths::instance->SurfacePath(WorkerColor::YELLOW), Find("Paths/SurfaceYellow"));
}

}  // namespace
}  // namespace bw::testing
