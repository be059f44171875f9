// One worker's state machine: speeds and build cycles, walking, the transitions of the RED,
// BLUE and YELLOW teams, wake-ups, the lunch break and the first-frame placement.

#include <string>

#include <gmock/gmock.h>

#include "tests/scene/bridge_workers_fixture.h"

namespace bw::testing {
namespace {

// The tests drive workers in two ways: they run frames until a state is reached, or they set
// fields and call SetWorkerState or OnSomeSegmentDone and check the result at once. The second way
// leaves no frame in which another transition could slip in.
class WorkerController : public WorkersSceneTest {
protected:
    // Loads the bridge with these team sizes and runs until every worker has spawned.
    void StartWith(int red, int blue, int yellow) {
        // The levels are set before the load and serve as head counts: StartWith(1, 0, 1) waits
        // until the list holds 2 workers.
        SetWorkerLevels(red, blue, yellow);
        LoadBridge(1);
        const size_t total = static_cast<size_t>(red + blue + yellow);
        ASSERT_TRUE(RunUntil([&] { return workers().workers.size() == total; }, 10.0f));
    }

    // The team must have at least one worker, since front() on an empty list is undefined. Call
    // StartWith with a count above zero for this colour first.
    BridgeWorkersController& First(WorkerColor color) { return *Team(color).front(); }

    // Also used with EXPECT_FALSE, to show that a state is not reached within the given seconds.
    bool RunUntilState(BridgeWorkersController& worker, WorkerState state, float seconds) {
        return RunUntil([&] { return worker.workerState == state; }, seconds);
    }

    // The index is the child's place under the holder. Children 1 and 2 play while a worker
    // builds, and child 0 plays once it leaves for its next target, so reordering the children
    // breaks the tests.
    ParticleEffect& WeldEffect(BridgeWorkersController& worker, int index) {
        return *worker.weldSparksParticleHolder->Child(index)->GetComponent<ParticleEffect>();
    }

    // Runs until the bridge is done, checking at every frame that concrete stands only on
    // finished girders; then every worker is gone.
    void BuildTheWholeBridge() {
        int concreteOverOpenGirder = 0;
        std::string firstFault;
        // The scan is a side effect of the predicate, so it runs each time RunUntil asks whether
        // the bridge is done, not just at the end.
        const auto doneAndChecked = [&] {
            for (int x = 0; x < kWidth; ++x) {
                for (int z = 0; z < kLength; ++z) {
                    // The post-increment stands last in the condition, so it runs only on a fault
                    // and is zero only for the first. That keeps the earliest place and time,
                    // while the counter goes on: one bad cell seen in three checks counts 3.
                    if (Concrete(x, z).segmentDone && !Girder(x, z).segmentDone && concreteOverOpenGirder++ == 0) {
                        firstFault = "[" + std::to_string(x) + ", " + std::to_string(z) + "] at " +
                                     std::to_string(Time::time) + " s";
                    }
                }
            }
            return segments().isBridgeDone;
        };
        ASSERT_TRUE(RunUntil(doneAndChecked, 3000.0f))
            << "girder rows " << segments().lastRowIndexGirder << ", concrete rows "
            << segments().lastRowIndexConcrete << ", asphalt " << segments().asphaltSize;
        EXPECT_EQ(concreteOverOpenGirder, 0) << "concrete done over an unfinished girder, first " << firstFault;
        EXPECT_TRUE(segments().IsGirderDone());
        EXPECT_TRUE(segments().IsConcreteDone());
        EXPECT_FLOAT_EQ(segments().asphaltSize, static_cast<float>(kLength));
        // The workers are looked at one frame after the bridge is done. They stay in the list,
        // with their objects inactive.
        Frame();
        for (const BridgeWorkersController* worker : workers().workers) {
            EXPECT_FALSE(worker->gameObject()->activeSelf());
        }
    }
};

TEST_F(WorkerController, ABuildCycleLastsOnePointTwoSecondsOverTheClampedBuildSpeed) {
    StartWith(1, 0, 0);
    BridgeWorkersController& red = First(WorkerColor::RED);
    // The speed is held between 1 and 3 before it divides 1.2 s: 0.5 counts as 1 and gives 1.2 s,
    // while 5 counts as 3 and gives 0.4 s.
    const struct {
        float speedParamBuild;
        float cycle;
    } cases[] = {{0.5f, 1.2f}, {1.0f, 1.2f}, {2.0f, 0.6f}, {3.0f, 0.4f}, {5.0f, 0.4f}};
    for (const auto& c : cases) {
        red.speedParamBuild = c.speedParamBuild;
        EXPECT_FLOAT_EQ(red.BuildCycleSeconds(), c.cycle) << c.speedParamBuild;
    }
}

TEST_F(WorkerController, TheTapSpeedUpWalksFasterThanItBuilds) {
    StartWith(1, 0, 0);
    BridgeWorkersController& red = First(WorkerColor::RED);
    // Every expected speed is multiplied by the game's own build speed factor, so the table holds
    // whatever that factor is.
    const float b = game().GetBuildSpeedMultiplier();
    const struct {
        bool tapActive;
        float multiplier;
        float walk;
        float build;
    } cases[] = {
        {true, 1.8f, 2.7f, 2.34f},   // walk and animation x 1.5, build x 1.3
        {false, 1.8f, 1.8f, 1.8f},   // a multiplier from boosts alone gets no tap bonus
        {true, 1.0f, 1.0f, 1.0f},    // the bonus needs a multiplier above 1
    };
    for (const auto& c : cases) {
        // SetupSpeeds reads this flag, so it has to be set before the call.
        game().tapSpeedupActive = c.tapActive;
        red.SetupSpeeds(c.multiplier);
        EXPECT_FLOAT_EQ(red.speedParamWalk, c.walk * b);
        EXPECT_FLOAT_EQ(red.speedParamBuildAnim, c.walk * b);
        EXPECT_FLOAT_EQ(red.speedParamBuild, c.build * b);
    }
}

TEST_F(WorkerController, TheAnimatorAndTheWeldEffectsKeepWhatTheWorkerAskedFor) {
    StartWith(1, 0, 0);
    BridgeWorkersController& red = First(WorkerColor::RED);
    ASSERT_NE(red.animator, nullptr) << "taken at creation, whatever the component order";
    const ParticleEffect& sparks = WeldEffect(red, 1);
    EXPECT_FLOAT_EQ(sparks.startSpeed.min, 1.0f) << "ranges come through the template copy";
    EXPECT_FLOAT_EQ(sparks.startSpeed.max, 2.0f);
    EXPECT_TRUE(sparks.startLifetime.IsConstant());

    Animator& animator = *red.animator;
    // No frame runs between the two calls, and the worker has only just spawned, so the count of 2
    // comes from these calls alone.
    red.SetWorkerState(WorkerState::Build);
    red.SetWorkerState(WorkerState::Build);
    EXPECT_TRUE(animator.IsTriggerSet("Welding"));
    EXPECT_EQ(animator.TriggerCount("Welding"), 2) << "every entry into Build starts a cycle";
    // Two entries into Build leave a single pending trigger: the count records both, but the first
    // consume clears the flag and the second finds nothing.
    EXPECT_TRUE(animator.ConsumeTrigger("Welding"));
    EXPECT_FALSE(animator.IsTriggerSet("Welding"));
    EXPECT_FALSE(animator.ConsumeTrigger("Welding"));

    // Taken while Run is already false from Build, so that writing the same value again can be
    // shown not to count as a change.
    const int64_t changes = animator.changeCount;
    red.SetWorkerState(WorkerState::Idle);
    red.SetWorkerState(WorkerState::Idle);
    EXPECT_FALSE(animator.GetBool("Run"));
    EXPECT_EQ(animator.changeCount, changes) << "Run was already false: nothing changed";
    red.SetWorkerState(WorkerState::WalkToBuildSegment);
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_FLOAT_EQ(animator.GetFloat("RunMultiplier"), red.speedParamWalk);
    EXPECT_FLOAT_EQ(animator.GetFloat("NeverSet"), 0.0f);
}

TEST_F(WorkerController, AWorkerAtWalkSpeedOneWalksTwoUnitsASecond) {
    StartWith(1, 0, 0);
    BridgeWorkersController& red = First(WorkerColor::RED);
    red.SetWorkerState(WorkerState::Spawned);
    red.targetPathIndex = 1;  // toward (3, 0, 0)
    red.speedParamWalk = 1.0f;
    // Ten units short of the path point, so the worker cannot arrive and turn during the second
    // that is measured.
    red.gameObject()->SetPosition({13.0f, 0.0f, 0.0f});
    // Four frames of 0.25 s make one second, and two units of walking bring x from 13 to 11.
    Frames(4, 0.25f);
    EXPECT_NEAR(red.gameObject()->Position().x, 11.0f, 1e-4f);
    EXPECT_TRUE(red.animator->GetBool("Run"));
    EXPECT_FLOAT_EQ(red.animator->GetFloat("RunMultiplier"), 1.0f);
}

TEST_F(WorkerController, ARedWorkerWalksItsPathsToAGirderAndBuildsItOneHitPerCycle) {
    SetWorkerLevels(1, 0, 0);
    LoadBridge(1);
    // StartWith loads the bridge and runs on to the spawn in one go, which would leave no place
    // for this line. Here the strength changes before there is a worker to hit anything.
    data().segmentStrengthValuePerBridge = {40, 40};  // four hits per girder
    ASSERT_TRUE(RunUntil([&] { return !workers().workers.empty(); }, 2.0f));
    BridgeWorkersController& red = First(WorkerColor::RED);

    // Starts with the state the worker spawned in, then grows only when the state differs from the
    // last one noted, so frames spent in one state give one entry.
    std::vector<WorkerState> visited{red.workerState};
    ASSERT_TRUE(RunUntil(
        [&] {
            if (red.workerState != visited.back()) {
                visited.push_back(red.workerState);
            }
            return red.workerState == WorkerState::Build;
        },
        20.0f));
    EXPECT_THAT(visited, ::testing::ElementsAre(WorkerState::Spawned, WorkerState::WalkToSegment,
                                                WorkerState::WalkToBuildSegment, WorkerState::Build));
    EXPECT_THAT(red.targetSegmentIndicesListGirder, ::testing::ElementsAre(SegmentIndex{0, 0}))
        << "the closest open girder to the surface path's end at (1, 1, 0)";
    // The pointer and the index list describe the same target and have to agree.
    EXPECT_EQ(red.targetSegmentDataGirder, &Girder(0, 0));
    EXPECT_FALSE(red.animator->GetBool("Run"));
    EXPECT_EQ(red.animator->TriggerCount("Welding"), 1);
    EXPECT_TRUE(WeldEffect(red, 1).IsPlaying());
    EXPECT_TRUE(WeldEffect(red, 2).IsPlaying());

    // Hits land 30 % into each cycle.
    const float cycle = red.BuildCycleSeconds();
    // Copied before the loop, so that all the hits are timed from the start of the first cycle.
    // buildTimer is on the same clock as Time::time.
    const float cycleStart = red.buildTimer;
    std::vector<float> hitTimes;
    float progress = Girder(0, 0).segmentSize;
    // Four hits fit in the five seconds: with a cycle of 1.2 s the first lands at 0.36 s and the
    // fourth at 0.36 + 3 x 1.2 = 3.96 s.
    while (Time::time < cycleStart + 5.0f && !Girder(0, 0).segmentDone) {
        Frame(0.01f);
        if (Girder(0, 0).segmentSize != progress) {
            progress = Girder(0, 0).segmentSize;
            hitTimes.push_back(Time::time - cycleStart);
        }
    }
    ASSERT_EQ(hitTimes.size(), 4u);
    // A hit is noticed on the first frame after it is due, up to 0.01 s late, which the tolerance
    // covers. The gap between two hits carries the lateness of both, so its tolerance is wider.
    EXPECT_NEAR(hitTimes[0], 0.3f * cycle, 0.015f);
    for (size_t i = 1; i < hitTimes.size(); ++i) {
        EXPECT_NEAR(hitTimes[i] - hitTimes[i - 1], cycle, 0.025f) << "one hit per cycle";
    }
    EXPECT_TRUE(Girder(0, 0).segmentDone);

    // The end of the cycle on a finished girder asks for the next one.
    ASSERT_TRUE(RunUntilState(red, WorkerState::WalkToBuildSegment, 1.3f));
    EXPECT_NE(red.targetSegmentIndicesListGirder.front(), (SegmentIndex{0, 0}));
    EXPECT_TRUE(WeldEffect(red, 0).IsPlaying());
    EXPECT_FALSE(WeldEffect(red, 1).IsPlaying());
}

TEST_F(WorkerController, ABlueWorkerPoursConcreteOnlyOnFinishedGirders) {
    StartWith(0, 1, 0);
    BridgeWorkersController& blue = First(WorkerColor::BLUE);
    ASSERT_TRUE(RunUntilState(blue, WorkerState::Idle, 10.0f)) << "no girder done, nothing to pour";

    // With false only the girders of row 0 are finished and its concrete stays open, which is
    // exactly the work a BLUE worker looks for.
    FinishRows(1, false);
    workers().OnSomeSegmentDone();
    // Checked without running a frame: the wake-up itself picks the target and changes the state.
    EXPECT_EQ(blue.workerState, WorkerState::WalkToBuildSegment) << "the wake-up finds the new work at once";
    ASSERT_EQ(blue.targetSegmentIndicesListConcrete.size(), 1u);
    EXPECT_EQ(blue.targetSegmentIndicesListConcrete.front().coordZ, 0);

    ASSERT_TRUE(RunUntil([&] { return Concrete(0, 0).segmentDone && Concrete(1, 0).segmentDone &&
                                      Concrete(2, 0).segmentDone; },
                         30.0f));
    // Read at the moment the third segment is done, before another cycle can begin: 3 segments x 2
    // cycles = 6.
    EXPECT_EQ(blue.animator->TriggerCount("Dig"), 6) << "two cycles per concrete segment";
    ASSERT_TRUE(RunUntilState(blue, WorkerState::Idle, 2.0f)) << "row 1 has no finished girder";
    EXPECT_FALSE(Concrete(0, 1).segmentDone);
}

TEST_F(WorkerController, EnteringBuildOnAFinishedTargetHitsNothingAndThenAsksAgain) {
    StartWith(1, 0, 0);
    BridgeWorkersController& red = First(WorkerColor::RED);
    ASSERT_TRUE(RunUntilState(red, WorkerState::Build, 20.0f));
    // The girder is finished by hand under a worker that is already building. The done flag and
    // the size are set together, as a finished segment has both.
    Girder(0, 0).segmentDone = true;
    Girder(0, 0).segmentSize = 1.0f;
    // The list and the pointer are both aimed at the finished girder, since either one left on the
    // old target would make them disagree.
    red.targetSegmentIndicesListGirder = {SegmentIndex{0, 0}};
    red.targetSegmentDataGirder = &Girder(0, 0);
    red.SetWorkerState(WorkerState::Build);
    const BigNumber balance = game().currency;

    // At 60 frames a second a 1.2 s cycle is 72 frames, so 70 are run. That takes in the hit at 30
    // %, near frame 22, and stops just before the end, where the worker would ask for a new
    // target.
    Frames(static_cast<int>(red.BuildCycleSeconds() * 60.0f) - 2);  // most of one cycle
    EXPECT_EQ(red.workerState, WorkerState::Build);
    EXPECT_EQ(game().currency, balance) << "the hit on a finished girder pays nothing";
    ASSERT_TRUE(RunUntilState(red, WorkerState::WalkToBuildSegment, 0.5f));
    EXPECT_NE(red.targetSegmentIndicesListGirder.front(), (SegmentIndex{0, 0}));
}

TEST_F(WorkerController, DuringTheLunchBreakRedWaitsForThePanelAndBlueForTheNextWakeUp) {
    MarkTutorialDone();
    StartWith(1, 1, 0);
    // Gives the BLUE worker finished girders to pour on; without them it would stay idle and the
    // wait below would time out.
    FinishRows(1, false);
    BridgeWorkersController& red = First(WorkerColor::RED);
    BridgeWorkersController& blue = First(WorkerColor::BLUE);
    ASSERT_TRUE(RunUntil([&] { return red.workerState == WorkerState::Build && blue.workerState == WorkerState::Build; },
                         30.0f));

    workers().timeBuilding = game().breakTime;  // the break falls due
    Frame();
    GameObject* panel = Find("Canvas/BreakTimePanel");
    ASSERT_TRUE(panel->activeSelf());
    // Five seconds are longer than any build cycle, which lasts at most 1.2 s, so both workers
    // have ended the cycle they were in when the break began.
    Frames(5 * 60);
    EXPECT_EQ(red.workerState, WorkerState::Idle);
    EXPECT_EQ(blue.workerState, WorkerState::Idle);

    // The panel is hidden directly and one frame is run with no wake-up, which separates the two
    // teams: RED notices by itself, BLUE does not.
    panel->SetActive(false);
    Frame();
    EXPECT_EQ(red.workerState, WorkerState::WalkToBuildSegment) << "back to its target as soon as the panel is gone";
    EXPECT_EQ(blue.workerState, WorkerState::Idle) << "BLUE waits for a wake-up";
    workers().OnSomeSegmentDone();
    EXPECT_EQ(blue.workerState, WorkerState::WalkToBuildSegment);
}

TEST_F(WorkerController, AYellowWorkerLaysAsphaltOnlyWhileTheRowNineAheadIsFinished) {
    StartWith(0, 0, 1);
    BridgeWorkersController& yellow = First(WorkerColor::YELLOW);
    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Idle, 10.0f));
    workers().OnSomeSegmentDone();
    EXPECT_EQ(yellow.workerState, WorkerState::Idle) << "row 9 is not finished";

    // The front at row 0 needs row 9, which is now finished. Once it reaches row 1 it needs row
    // 10, which is not, and the worker stops there.
    FinishRows(10, true);  // rows 0 to 9: the asphalt may reach row 1
    workers().OnSomeSegmentDone();
    ASSERT_EQ(yellow.workerState, WorkerState::Build);
    ASSERT_NE(yellow.targetSegmentDataAsphalt, nullptr);
    EXPECT_EQ(yellow.animator->TriggerCount("Asphalting"), 1);

    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Idle, 60.0f));
    EXPECT_FALSE(yellow.canAsphaltFurther) << "its hit found row 10 unfinished";
    EXPECT_EQ(segments().lastRowIndexAsphalt, 1);
    const float laid = segments().asphaltSize;
    // Long enough to take in a periodic wake-up, which comes about every 3 s, so the asphalt must
    // also stay put when the worker is woken without new work.
    Frames(5 * 60);
    EXPECT_EQ(segments().asphaltSize, laid);

    FinishRows(11, true);
    // OnSomeSegmentDone is deliberately not called here, so only the periodic wake-up can bring
    // the worker back.
    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Build, 3.1f)) << "the periodic wake-up resumes it";
    ASSERT_TRUE(RunUntil([&] { return segments().asphaltSize > laid; }, 5.0f));
}

TEST_F(WorkerController, AYellowWorkerWhoseHitFoundNoSpotLooksAgainInsteadOfStandingStill) {
    StartWith(0, 0, 1);
    BridgeWorkersController& yellow = First(WorkerColor::YELLOW);
    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Idle, 10.0f));
    // With every row finished the lack of a spot can come only from the pointer cleared below, not
    // from a row still open ahead.
    FinishRows(kLength, true);
    workers().OnSomeSegmentDone();
    ASSERT_EQ(yellow.workerState, WorkerState::Build);
    // buildFlag is true until the cycle's hit lands and false from then to the end of the cycle.
    // The target is cleared in that gap, so the end of the cycle is what finds it missing.
    ASSERT_TRUE(RunUntil([&] { return !yellow.buildFlag; }, 2.0f)) << "its first hit landed";

    // As when the row nine ahead is finished before the asphalt front's own row: the hit was
    // allowed but gave no spot to walk to.
    yellow.targetSegmentDataAsphalt = nullptr;
    const float laid = segments().asphaltSize;
    ASSERT_TRUE(RunUntil([&] { return segments().asphaltSize > laid; }, 5.0f)) << "it must not stand still for ever";
}

TEST_F(WorkerController, AYellowWorkerStopsWhileTheMachinesAreCloseUnlessTheConcreteIsDone) {
    StartWith(0, 0, 1);
    BridgeWorkersController& yellow = First(WorkerColor::YELLOW);
    FinishRows(10, true);
    GameObject* asphaltMachine = Find("Machines/AsphaltMachine");
    GameObject* concreteMachine = Find("Machines/ConcreteMachine");

    // Placed relative to the concrete machine, so the distance is 1.5 units wherever the scene
    // puts that machine.
    asphaltMachine->SetPosition(concreteMachine->Position() + glm::vec3(1.5f, 0.0f, 0.0f));
    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Idle, 10.0f));
    workers().OnSomeSegmentDone();
    ASSERT_EQ(yellow.workerState, WorkerState::Build);
    // One cycle takes at most 1.2 s, so 1.5 s is enough to reach its end.
    ASSERT_TRUE(RunUntilState(yellow, WorkerState::Idle, 1.5f)) << "stopped at the end of its first cycle";

    // Only the flag is set; most of the concrete is still open and the asphalt machine is not
    // moved away. The flag alone therefore lifts the stop.
    segments().areaDoneFlagBlue = true;
    workers().OnSomeSegmentDone();
    ASSERT_EQ(yellow.workerState, WorkerState::Build);
    EXPECT_FALSE(RunUntilState(yellow, WorkerState::Idle, 5.0f)) << "with the concrete done it ignores the machines";
}

// A frame longer than the build cycle (a high time scale, a stall on a slow device) passes the
// cycle's hit and its end at once; the hit must still land before the next cycle starts.
class LongFrames : public WorkerController, public ::testing::WithParamInterface<WorkerColor> {
protected:
    // One number that grows with any hit of the team, whichever segment it lands on. Asphalt is a
    // single running length, while girders and concrete are summed over the grid.
    float Built(WorkerColor color) {
        if (color == WorkerColor::YELLOW) {
            return segments().asphaltSize;
        }
        float sum = 0.0f;
        for (int z = 0; z < kLength; ++z) {
            for (int x = 0; x < kWidth; ++x) {
                sum += color == WorkerColor::RED ? Girder(x, z).segmentSize : Concrete(x, z).segmentSize;
            }
        }
        return sum;
    }
};

TEST_P(LongFrames, StillBuildOneHitPerFrame) {
    const WorkerColor color = GetParam();
    // Only the team under test has a worker, so nobody else can add to or open up its work.
    StartWith(color == WorkerColor::RED ? 1 : 0, color == WorkerColor::BLUE ? 1 : 0,
              color == WorkerColor::YELLOW ? 1 : 0);
    if (color == WorkerColor::BLUE) {
        // Two rows of three segments, at two hits each, give 12 hits of work, more than the ten
        // long frames can use up with one hit per frame.
        FinishRows(2, false);
    } else if (color == WorkerColor::YELLOW) {
        FinishRows(kLength, true);
    }
    BridgeWorkersController& worker = First(color);
    ASSERT_TRUE(RunUntil([&] {
        // A BLUE or YELLOW worker may already have gone idle before its rows were finished, so the
        // predicate wakes it instead of waiting for the periodic wake-up.
        if (worker.workerState == WorkerState::Idle) {
            workers().OnSomeSegmentDone();
        }
        return worker.workerState == WorkerState::Build;
    }, 30.0f));

    // With a cycle of 1.2 s a frame lasts 1.8 s, past both the hit at 0.36 s and the end at 1.2 s.
    const float longFrame = 1.5f * worker.BuildCycleSeconds();
    int framesWithProgress = 0;
    for (int i = 0; i < 10; ++i) {
        const float before = Built(color);
        Frame(longFrame);
        framesWithProgress += Built(color) > before ? 1 : 0;
    }
    // Half of the ten frames is enough, because a frame spent walking to the next target adds
    // nothing.
    EXPECT_GE(framesWithProgress, 5) << "frames of " << longFrame << " s";
}

INSTANTIATE_TEST_SUITE_P(Teams, LongFrames,
                         ::testing::Values(WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW),
                         [](const ::testing::TestParamInfo<WorkerColor>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the entries of kWorkerColorNames have to follow
                             // that. The array is indexed by the enum's value and must keep its
                             // order.
                             return std::string(kWorkerColorNames[static_cast<int>(info.param)]);
                         });

TEST_F(WorkerController, OnABridgePlayedBeforeSpawnedWorkersAppearAtWork) {
    for (int x = 0; x < kWidth; ++x) {
        // A cell's key ends in the bridge name, x, an underscore and z, so x = 2 in row 0 gives
        // "Park Bridge2_0". The name must match the bridge that StartWith loads, or the saved
        // cells are not found.
        const std::string cell = "Park Bridge" + std::to_string(x) + "_0";
        Keys::SaveBool(std::string(Keys::SEGMENT_DATA_DONE_GIRDER) + cell, true);
        Keys::SaveFloat(std::string(Keys::SEGMENT_DATA_SIZE_GIRDER) + cell, 1.0f);
        Keys::SaveBool(std::string(Keys::SEGMENT_DATA_DONE_CONCRETE) + cell, true);
        Keys::SaveFloat(std::string(Keys::SEGMENT_DATA_SIZE_CONCRETE) + cell, 1.0f);
    }
    // This and the saved cells come before StartWith, because the scene takes them up when it
    // loads.
    MarkPlayedBefore();
    StartWith(1, 0, 1);
    Frame();  // the workers' first frame

    BridgeWorkersController& red = First(WorkerColor::RED);
    EXPECT_TRUE(red.isTeleported);
    EXPECT_EQ(red.workerState, WorkerState::Build);
    ASSERT_NE(red.targetSegmentDataGirder, nullptr);
    EXPECT_EQ(red.targetSegmentIndicesListGirder.front().coordZ, 1) << "row 0 is finished";
    // Compared exactly, which works because the worker is put one unit above its segment rather
    // than walking there.
    EXPECT_EQ(red.gameObject()->Position(), red.targetSegmentDataGirder->segmentGO->Position() + glm::vec3(0, 1, 0));

    BridgeWorkersController& yellow = First(WorkerColor::YELLOW);
    EXPECT_TRUE(yellow.isTeleported);
    // Only row 0 is finished, so the row nine ahead is still open, yet the worker starts in Build:
    // the first placement does not wait for that row.
    EXPECT_EQ(yellow.workerState, WorkerState::Build);
    ASSERT_NE(yellow.targetSegmentDataAsphalt, nullptr);
    EXPECT_EQ(yellow.gameObject()->Position(),
              yellow.targetSegmentDataAsphalt->segmentGO->Position() + glm::vec3(0, 1, 0));
}

TEST_F(WorkerController, OnTheFirstVisitSpawnedWorkersWalkIn) {
    // The same start without MarkPlayedBefore, so the worker is still at the head of its path
    // after a frame.
    StartWith(1, 0, 0);
    Frame();
    BridgeWorkersController& red = First(WorkerColor::RED);
    EXPECT_FALSE(red.isTeleported);
    EXPECT_EQ(red.workerState, WorkerState::Spawned);
}

TEST_F(WorkerController, OneWorkerPerTeamBuildsTheWholeBridge) {
    // The smallest crew that can finish: BLUE needs girders from RED, and YELLOW needs finished
    // rows ahead, so a missed wake-up in any team would stall the build and run into the time
    // limit.
    StartWith(1, 1, 1);
    BuildTheWholeBridge();
}

}  // namespace
}  // namespace bw::testing
