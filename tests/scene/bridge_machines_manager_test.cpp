// The concrete and asphalt machines on the small worker bridge (3 lanes x 12 rows, row z at
// world x = -z, the middle lane is lane 1): placement and restore, the targets they drive to,
// the asphalt machine's hold, the tutorial's hold on "Park Bridge" and the particle switches.

#include <glm/geometric.hpp>

#include "tests/scene/bridge_workers_fixture.h"

namespace bw::testing {
namespace {

class Machines : public WorkersSceneTest {
protected:
    BridgeMachinesManager& machines() { return *BridgeMachinesManager::instance; }
    GameObject& Asphalt() { return *machines().AsphaltMachine(); }
    GameObject& ConcreteMachine() { return *machines().ConcreteMachine(); }

    static bool Emitting(GameObject& machine) {
        return machine.Find("Effects")->Child(0)->GetComponent<ParticleEffect>()->emissionEnabled;
    }

    // A worker of the team that exists but does nothing, so only the machines move.
    void AddIdleWorker(WorkerColor color) {
        workers().AddNewDigger(color);
        Team(color).back()->SetEnabled(false);
    }

    void PutAtX(GameObject& machine, float x) {
        glm::vec3 position = machine.Position();
        position.x = x;
        machine.SetPosition(position);
    }

    // The asphalt has reached row `row`: rows 0 .. row marked as the asphalt build marks them.
    void AsphaltUpToRow(int row) {
        segments().asphaltSize = static_cast<float>(row) + 0.5f;
        for (int z = 0; z < kLength; ++z) segments().asphaltLayerDone[z] = z <= row;
        segments().lastRowIndexAsphalt = row;
    }

    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

TEST_F(Machines, EffectsStartOffAndPlacementSwitchesThemOn) {
    MarkTutorialDone();
    LoadBridge(1);
    EXPECT_FALSE(Emitting(Asphalt()));
    EXPECT_FALSE(Emitting(ConcreteMachine()));

    Frame();
    EXPECT_TRUE(Emitting(Asphalt()));
    EXPECT_TRUE(Emitting(ConcreteMachine()));
}

TEST_F(Machines, PlacementTakesTheSavedXAndZAndKeepsY) {
    Keys::SaveFloat(Keys::BridgeKey(Keys::MACHINE_BLUE_POS_X, "Park Bridge"), -3.0f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::MACHINE_BLUE_POS_Z, "Park Bridge"), 2.5f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::MACHINE_YELLOW_POS_X, "Park Bridge"), 1.25f);
    MarkTutorialDone();
    LoadBridge(1);
    Frame();

    EXPECT_EQ(ConcreteMachine().Position(), glm::vec3(-3.0f, 0.0f, 2.5f));
    // Without a saved z the machine keeps its own.
    EXPECT_EQ(Asphalt().Position(), glm::vec3(1.25f, 0.0f, -4.0f));
}

TEST_F(Machines, RestoringABridgeWithTheBlueAreaDoneParksTheConcreteMachine) {
    for (int x = 0; x < kWidth; ++x) {
        for (int z = 0; z < kLength; ++z) {
            Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, "Park Bridge", x, z), true);
            Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, "Park Bridge", x, z), 1.0f);
        }
    }
    MarkTutorialDone();
    LoadBridge(1);
    Frame();

    ASSERT_TRUE(segments().areaDoneFlagBlue);
    EXPECT_EQ(ConcreteMachine().Position(), Find("Machines/ConcreteEnd")->Position());
    EXPECT_FALSE(ConcreteMachine().activeSelf());
    EXPECT_TRUE(Asphalt().activeSelf());
}

TEST_F(Machines, ConcreteMachineHeadsThreeUnitsBehindRowZeroAndTakesOneSecondPerUnit) {
    MarkTutorialDone();
    LoadBridge(1);
    Frame();
    AddIdleWorker(WorkerColor::BLUE);
    PutAtX(ConcreteMachine(), 7.0f);  // 4 units from its target x = 0 + 3

    Seconds(3.9f);
    EXPECT_NEAR(ConcreteMachine().Position().x, 3.1f, 1e-3f);
    Seconds(0.1f);
    EXPECT_NEAR(ConcreteMachine().Position().x, 3.0f, 1e-4f);
    Seconds(1.0f);
    EXPECT_NEAR(ConcreteMachine().Position().x, 3.0f, 1e-4f);
    // Its position is saved while it is driven.
    EXPECT_FLOAT_EQ(Keys::LoadFloat(Keys::BridgeKey(Keys::MACHINE_BLUE_POS_X, "Park Bridge"), 0.0f),
                    ConcreteMachine().Position().x);
}

TEST_F(Machines, ConcreteMachineFollowsTheLastCompleteConcreteRow) {
    MarkTutorialDone();
    LoadBridge(1);
    Frame();
    AddIdleWorker(WorkerColor::BLUE);
    FinishRows(6, true);  // rows 0 .. 5: the last complete row is 5, at x = -5
    PutAtX(ConcreteMachine(), -1.5f);

    Seconds(1.0f);
    EXPECT_NEAR(ConcreteMachine().Position().x, -2.0f, 1e-4f);
}

TEST_F(Machines, AsphaltMachineTargets) {
    struct Case {
        const char* what;
        int asphaltRow;    // -1: no asphalt row yet
        int finishedRows;  // girders and concrete complete from row 0
        int mergedMiddle;  // middle-lane concrete finished from row 0 (and merged into row 0's)
        float targetX;
    };
    const Case cases[] = {
        {"no asphalt row: the middle concrete segment of row 0", -1, 0, 0, 0.0f},
        {"no asphalt row, the middle lane's concrete merged ahead: still at row 0", -1, 0, 5, 0.0f},
        {"row nine ahead not ready: three units ahead of the asphalt row", 2, 11, 0, -5.0f},
        {"row nine ahead ready: five units ahead", 2, 12, 0, -7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MarkTutorialDone();
        LoadBridge(1);
        Frame();
        AddIdleWorker(WorkerColor::YELLOW);
        if (c.finishedRows > 0) FinishRows(c.finishedRows, true);
        for (int z = 0; z < c.mergedMiddle; ++z) {
            Girder(1, z).segmentDone = true;
            Concrete(1, z).segmentDone = true;
            Concrete(1, z).segmentGO->SetActive(true);
        }
        if (c.mergedMiddle > 0) {
            segments().MarkSegmentsChanged();
            segments().OptimizeConcrete();
            ASSERT_FLOAT_EQ(Concrete(1, 0).segmentGO->Position().x, -0.5f * (c.mergedMiddle - 1));
        }
        if (c.asphaltRow >= 0) AsphaltUpToRow(c.asphaltRow);
        PutAtX(Asphalt(), c.targetX + 1.0f);

        Seconds(0.5f);
        EXPECT_NEAR(Asphalt().Position().x, c.targetX + 0.5f, 1e-3f);
        Seconds(1.0f);
        EXPECT_NEAR(Asphalt().Position().x, c.targetX, 1e-4f);
    }
}

TEST_F(Machines, AsphaltMachineHoldsNearTheConcreteMachineUntilTheBlueAreaIsDone) {
    MarkTutorialDone();
    LoadBridge(1);
    Frame();
    AddIdleWorker(WorkerColor::YELLOW);
    PutAtX(ConcreteMachine(), 0.0f);
    PutAtX(Asphalt(), 1.5f);  // heading for x = 0, 1.5 units from the concrete machine

    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Asphalt().Position().x, 1.5f);

    segments().areaDoneFlagBlue = true;
    Seconds(1.0f);
    EXPECT_NEAR(Asphalt().Position().x, 0.5f, 1e-3f);
}

TEST_F(Machines, OnParkBridgeTheTutorialHoldsTheAsphaltMachineUntilItsWorkerIsBought) {
    LoadBridge(1);
    Frame();
    AddIdleWorker(WorkerColor::YELLOW);
    ASSERT_FALSE(tutorial().isTutorialDone);
    PutAtX(Asphalt(), 5.0f);

    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Asphalt().Position().x, 5.0f);

    tutorial().isYellowWorkerBought = true;
    Seconds(1.0f);
    EXPECT_NEAR(Asphalt().Position().x, 4.0f, 1e-3f);
}

TEST_F(Machines, WithoutAWorkerOfTheTeamTheMachineStandsAndItsEffectsIgnoreSwitches) {
    MarkTutorialDone();
    LoadBridge(1);
    Frame();
    ASSERT_TRUE(Emitting(Asphalt()));
    const glm::vec3 before = Asphalt().Position();

    machines().TurnParticlesOnAsphalt(false);
    Seconds(1.0f);
    EXPECT_TRUE(Emitting(Asphalt()));
    EXPECT_EQ(Asphalt().Position(), before);

    AddIdleWorker(WorkerColor::YELLOW);
    machines().TurnParticlesOnAsphalt(false);
    EXPECT_FALSE(Emitting(Asphalt()));
}

TEST_F(Machines, AMachineWhoseAreaIsDoneIsHiddenAtTheNextFrame) {
    MarkTutorialDone();
    LoadBridge(1);
    Frame();
    AddIdleWorker(WorkerColor::YELLOW);
    segments().areaDoneFlagYellow = true;
    Frame();
    EXPECT_FALSE(Asphalt().activeSelf());
    EXPECT_TRUE(ConcreteMachine().activeSelf());
}

}  // namespace
}  // namespace bw::testing
