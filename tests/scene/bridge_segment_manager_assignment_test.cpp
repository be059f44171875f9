// The segment manager's work assignment: the selection scans with their lane stop and
// tie-breaks, the claims, both gap rules and the asphalt readiness of a row. Segment [x, z]
// stands at world (-z, 0, x).

#include <vector>

#include <gtest/gtest.h>

#include "tests/scene/bridge_segment_manager_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

glm::vec3 At(int x, int z) { return {-static_cast<float>(z), 0.0f, static_cast<float>(x)}; }

class WorkAssignment : public SegmentSceneTest {
protected:
    SegmentIndex NextGirder(const glm::vec3& position, bool expectFound = true) {
        SegmentIndex index{-1, -1};
        EXPECT_EQ(segments().GetNextDigSegmentGirder(position, index), expectFound);
        return index;
    }
    SegmentIndex NextConcrete(const glm::vec3& position, bool expectFound = true) {
        SegmentIndex index{-1, -1};
        EXPECT_EQ(segments().GetNextDigSegmentConcrete(position, index), expectFound);
        return index;
    }
};

TEST_F(WorkAssignment, TheClosestOpenGirderWinsAndTiesGoToTheLowerLane) {
    StartBridge(1, 4, 6);
    EXPECT_EQ(NextGirder(At(2, 0)), (SegmentIndex{2, 0}));
    EXPECT_EQ(NextGirder({0.0f, 0.0f, 1.5f}), (SegmentIndex{1, 0})) << "lanes 1 and 2 are equally far";
    EXPECT_EQ(NextGirder(At(3, 3)), (SegmentIndex{3, 3})) << "every lane is scanned from row 0 at the start";
}

TEST_F(WorkAssignment, TheScanStartsOneRowBeforeTheLastCompleteRow) {
    struct Case {
        int lastRow;
        SegmentIndex expected;
    };
    // Rows 0 to 5 are complete except girder [0, 3]; the worker stands on it.
    for (const Case& c : {Case{0, {0, 3}}, Case{5, {0, 6}}}) {
        StartBridge(1, 4, 10);
        FinishGirders(0, 6);
        Girder(0, 3).segmentDone = false;
        segments().lastRowIndexGirder = c.lastRow;
        EXPECT_EQ(NextGirder(At(0, 3)), c.expected) << "last row " << c.lastRow;
    }
}

TEST_F(WorkAssignment, ALaneStopsAtTheFirstOpenGirderFartherThanTheOneBefore) {
    StartBridge(1, 4, 6);
    // Lane 0: done rows 0 and 1 never stop the lane; open row 2 is taken.
    FinishGirders(0, 2);
    EXPECT_EQ(NextGirder(At(0, 0)), (SegmentIndex{0, 2}));

    // Every lane stops at its first open girder farther than the one before; with the near
    // girders claimed, lane 3's rows 2 to 5 are never looked at.
    StartBridge(1, 4, 6);
    for (int x = 0; x < 4; ++x) {
        AddClaim(WorkerColor::RED, x, 0);
    }
    for (int x = 0; x < 3; ++x) {
        for (int z = 1; z < 6; ++z) {
            AddClaim(WorkerColor::RED, x, z);
        }
    }
    EXPECT_EQ(NextGirder(At(3, 0)), (SegmentIndex{3, 1}));
    AddClaim(WorkerColor::RED, 3, 1);
    EXPECT_EQ(NextGirder(At(3, 0), false), (SegmentIndex{0, 0})) << "claimed girders stop the lane too";
}

TEST_F(WorkAssignment, TwoWorkersAskingInTurnGetDifferentGirders) {
    StartBridge(1, 4, 6);
    std::vector<SegmentIndex> first;
    ASSERT_TRUE(segments().GetNextDigCubeListGirder(At(1, 0), first));
    ASSERT_EQ(first, std::vector<SegmentIndex>({{1, 0}}));
    AddClaim(WorkerColor::RED, first[0].coordX, first[0].coordZ);
    std::vector<SegmentIndex> second{{3, 3}, {2, 2}};
    ASSERT_TRUE(segments().GetNextDigCubeListGirder(At(1, 0), second));
    ASSERT_EQ(second.size(), 1u) << "the list is replaced by one entry";
    EXPECT_NE(second[0], first[0]);
}

TEST_F(WorkAssignment, OnlyWorkersOfTheTeamWalkingToOrBuildingASegmentClaimIt) {
    struct Case {
        WorkerColor color;
        WorkerState state;
        bool claims;
    };
    const std::vector<Case> cases = {
        {WorkerColor::RED, WorkerState::WalkToBuildSegment, true},
        {WorkerColor::RED, WorkerState::Build, true},
        {WorkerColor::RED, WorkerState::Idle, false},
        {WorkerColor::RED, WorkerState::WalkToSegment, false},
        {WorkerColor::BLUE, WorkerState::Build, false},
    };
    for (const Case& c : cases) {
        StartBridge(1, 1, 2);
        AddClaim(c.color, 0, 0, c.state);
        EXPECT_EQ(NextGirder(At(0, 0)), (SegmentIndex{0, c.claims ? 1 : 0})) << static_cast<int>(c.state);
    }
    // With everything claimed nothing is found and the index is (0, 0).
    StartBridge(1, 2, 2);
    for (int x = 0; x < 2; ++x) {
        for (int z = 0; z < 2; ++z) {
            AddClaim(WorkerColor::RED, x, z, WorkerState::Build);
        }
    }
    std::vector<SegmentIndex> list{{1, 1}};
    EXPECT_FALSE(segments().GetNextDigCubeListGirder(At(1, 1), list));
    EXPECT_EQ(list, std::vector<SegmentIndex>({{0, 0}}));
}

// The chosen girder of row 7 lies at x = -7.3 while girder [3, 6] is still open: a worker ahead
// of it (floor(x) > ceil(-7.3) = -7) fills row 6 first.
TEST_F(WorkAssignment, AGirderGapBehindAWorkerAheadIsFilledFirst) {
    struct Case {
        float workerX;
        SegmentIndex expected;
    };
    for (const Case& c : {Case{-5.5f, {3, 6}}, Case{-6.5f, {0, 7}}}) {
        StartBridge(1, 4, 10);
        FinishGirders(0, 7);
        Girder(3, 6).segmentDone = false;
        segments().GetLastRowGirder();
        ASSERT_EQ(segments().lastRowIndexGirder, 5);
        for (int x = 0; x < 4; ++x) {
            Girder(x, 7).segmentGO->SetPosition({-7.3f, 0.0f, static_cast<float>(x)});
        }
        EXPECT_EQ(NextGirder({c.workerX, 0.0f, 0.0f}), c.expected) << c.workerX;
    }
    // The open girder of the row behind is claimed: a random lane of that row.
    StartBridge(1, 4, 10);
    FinishGirders(0, 7);
    Girder(3, 6).segmentDone = false;
    segments().GetLastRowGirder();
    AddClaim(WorkerColor::RED, 3, 6);
    for (int x = 0; x < 4; ++x) {
        Girder(x, 7).segmentGO->SetPosition({-7.3f, 0.0f, static_cast<float>(x)});
    }
    const SegmentIndex random = NextGirder({-5.5f, 0.0f, 0.0f});
    EXPECT_EQ(random.coordZ, 6);
    EXPECT_TRUE(random.coordX >= 0 && random.coordX < 4);
}

// A worker at its girder of row 5 (whose lane goes on at row 6) while girder [3, 5] is open:
// standing at the girder or up to 0.1 short of it (toward the start, where it came from) it fills
// row 5 first. Girders on whole-number x meet the rule's whole-unit test as it stands; the
// generated scenes' girders stand half a unit toward the start, at their row's near edge, and
// the rule gives the same answers there.
TEST_F(WorkAssignment, AWorkerAtItsGirderFillsItsRowBeforeTakingTheNextOne) {
    struct Case {
        float fromGirder;  // the worker's x from its girder's
        SegmentIndex expected;
    };
    const Case cases[] = {
        {0.05f, {3, 5}},   // arrived from the start
        {0.0f, {3, 5}},    // placed on it
        {-0.05f, {0, 6}},  // a little past it: the whole-unit test no longer holds
    };
    for (const float girderOffsetX : {0.0f, 0.5f}) {
        for (const Case& c : cases) {
            StartBridge(1, 4, 10, girderOffsetX);
            FinishGirders(0, 6);
            Girder(3, 5).segmentDone = false;
            segments().GetLastRowGirder();
            ASSERT_EQ(segments().lastRowIndexGirder, 4);
            const glm::vec3 worker = Girder(0, 5).segmentGO->Position() + glm::vec3(c.fromGirder, 1.0f, 0.0f);
            EXPECT_EQ(NextGirder(worker), c.expected) << "girders at -z + " << girderOffsetX << ", worker "
                                                      << c.fromGirder << " from its girder";
        }
    }
}

TEST_F(WorkAssignment, WhenEveryGirderIsDoneOnlyTheLastTwoRowsAreScanned) {
    StartBridge(1, 3, 6);
    FinishGirders(0, 6);
    segments().GetLastRowGirder();
    EXPECT_EQ(NextGirder(At(1, 5), false), (SegmentIndex{0, 0}));
}

TEST_F(WorkAssignment, ConcreteGoesOnlyOnFinishedGirders) {
    StartBridge(1, 4, 6);
    EXPECT_EQ(NextConcrete(At(0, 0), false), (SegmentIndex{0, 0})) << "no girder is done";
    Girder(2, 0).segmentDone = true;
    EXPECT_EQ(NextConcrete(At(0, 0)), (SegmentIndex{2, 0}));
    // A concrete segment on an unfinished girder still stops its lane: [3, 5] is out of reach.
    Girder(2, 0).segmentDone = false;
    Girder(3, 5).segmentDone = true;
    EXPECT_EQ(NextConcrete(At(3, 0), false), (SegmentIndex{0, 0}));
}

TEST_F(WorkAssignment, AConcreteGapInEarlierRowsIsFilledFirst) {
    struct Case {
        bool claimGap;
        SegmentIndex expected;
    };
    // Concrete rows 0 to 2 are done but [1, 0]; the scan finds [0, 3].
    for (const Case& c : {Case{false, {1, 0}}, Case{true, {0, 3}}}) {
        StartBridge(1, 4, 6);
        FinishGirders(0, 6);
        FinishConcrete(0, 3);
        Concrete(1, 0).segmentDone = false;
        if (c.claimGap) {
            AddClaim(WorkerColor::BLUE, 1, 0);  // nothing qualifies; concrete [0, 0] is done
        }
        EXPECT_EQ(NextConcrete(At(0, 3)), c.expected) << c.claimGap;
    }
    // Rows before 2 are always "all done".
    EXPECT_TRUE(segments().IsAllPreviousRowDoneConcrete(1));
    EXPECT_FALSE(segments().IsAllPreviousRowDoneConcrete(2));
}

// The concrete gap behind the front is filled only where its girder is finished; until then the
// scan's choice stands, also when the open corner [0, 0] is the gap.
TEST_F(WorkAssignment, AConcreteGapOverAnUnfinishedGirderWaitsForTheGirder) {
    struct Case {
        SegmentIndex gap;      // concrete rows 0 to 2 are done but this one
        bool girderDone;       // the gap's girder
        SegmentIndex expected;
    };
    const Case cases[] = {
        {{1, 0}, true, {1, 0}},
        {{1, 0}, false, {0, 3}},
        {{0, 0}, true, {0, 0}},
        {{0, 0}, false, {0, 3}},
    };
    for (const Case& c : cases) {
        StartBridge(1, 4, 6);
        FinishGirders(0, 6);
        FinishConcrete(0, 3);
        Concrete(c.gap.coordX, c.gap.coordZ).segmentDone = false;
        Girder(c.gap.coordX, c.gap.coordZ).segmentDone = c.girderDone;
        EXPECT_EQ(NextConcrete(At(0, 3)), c.expected)
            << "gap [" << c.gap.coordX << ", " << c.gap.coordZ << "], girder done " << c.girderDone;
        EXPECT_EQ(segments().GetSegmentInPrevRowsConcrete(3, At(0, 3)), c.girderDone ? c.gap : SegmentIndex{});
    }
}

TEST_F(WorkAssignment, AsphaltReadinessClampsTheRowAndMarksTheTutorialsFirstRow) {
    StartBridge(1, 4, 6);
    EXPECT_FALSE(segments().CheckIfRowIsDoneForAsphalt(-3).first);
    FinishGirders(0, 1);
    EXPECT_FALSE(segments().CheckIfRowIsDoneForAsphalt(-3).first) << "concrete is still missing";
    FinishConcrete(0, 1);
    const auto [ready, spot] = segments().CheckIfRowIsDoneForAsphalt(-3);
    ASSERT_TRUE(ready);
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot == &Girder(0, 0) || spot == &Girder(1, 0) || spot == &Girder(2, 0) || spot == &Girder(3, 0));
    EXPECT_TRUE(tutorial().isFirstRowDone);
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_FIRST_ROW, false));

    EXPECT_FALSE(segments().CheckIfRowIsDoneForAsphalt(6 + 5).first);
    FinishGirders(5, 6);
    FinishConcrete(5, 6);
    EXPECT_TRUE(segments().CheckIfRowIsDoneForAsphalt(6 + 5).first);
}

TEST_F(WorkAssignment, OnlyTheTutorialBridgesMarkTheFirstRow) {
    StartBridge(3, 4, 6);
    FinishGirders(0, 1);
    FinishConcrete(0, 1);
    EXPECT_TRUE(segments().CheckIfRowIsDoneForAsphalt(0).first);
    EXPECT_FALSE(tutorial().isFirstRowDone);
}

}  // namespace
}  // namespace bw::testing
