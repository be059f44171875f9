// The segment manager's building: girder, concrete and asphalt hits, criticals, the asphalt
// cap and row reset, payouts and saved values, and the merging of finished lanes. Power 10
// against strength 10 unless a test says otherwise; no criticals.

#include <cmath>

#include <gtest/gtest.h>

#include "tests/scene/bridge_segment_manager_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

// Sends single build hits to the segment manager and follows each one through the segment's data,
// its scene object, the balance and the saved values. A test first calls StartBridge with the
// bridge, lanes and rows, then adjusts strength or critical chance, because a hit's growth is the
// team's power divided by the strength. The row counters and the asphalt length can also be set
// directly, which places a test near an edge without building up to it.
class SegmentBuilding : public SegmentSceneTest {
protected:
    // Fills all six entries alike, so the chance does not depend on which one the manager reads.
    // The tests use 101 for a hit that is sure to be critical.
    void SetCritical(float percent) { data().workerUpgradeCriticalValue.assign(6, percent); }
    // Equal values keep the strength constant however many rows are complete; different ones make
    // it grow from start to end.
    void SetStrength(int start, int end) { data().segmentStrengthValuePerBridge = {start, end}; }
};

// A girder hit adds 10 / 10 = 1.0 and completes the segment, while concrete takes only half of
// that, 0.5, per hit.
TEST_F(SegmentBuilding, PowerEqualToStrengthFinishesAGirderInOneHitAndConcreteInTwo) {
    StartBridge(1, 4, 6);
    const BigNumber before = game().currency;
    segments().GirderSegmentBuild({1, 2}, {});
    const SegmentData& girder = Girder(1, 2);
    EXPECT_TRUE(girder.segmentDone);
    EXPECT_EQ(girder.segmentSize, 1.0f);
    EXPECT_TRUE(girder.segmentGO->activeSelf());
    EXPECT_EQ(girder.segmentGO->localScale(), glm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Keys::LoadBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, "Park Bridge", 1, 2), false));
    EXPECT_EQ(Keys::LoadFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, "Park Bridge", 1, 2), 0.0f), 1.0f);
    const BigNumber paidForGirder = game().currency - before;
    EXPECT_GT(paidForGirder, BigNumber(0));

    segments().ConcreteSegmentBuild({1, 2}, {});
    const SegmentData& concrete = Concrete(1, 2);
    EXPECT_FALSE(concrete.segmentDone);
    EXPECT_EQ(concrete.segmentSize, 0.5f);
    EXPECT_TRUE(concrete.segmentGO->activeSelf());
    // Concrete grows along its third axis, unlike a girder, which grows along its first.
    EXPECT_EQ(concrete.segmentGO->localScale(), glm::vec3(1.0f, 1.0f, 0.5f));
    // Partial progress is saved as well: the size is stored at 0.5 while the done flag stays
    // unset.
    EXPECT_EQ(Keys::LoadFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, "Park Bridge", 1, 2), 0.0f), 0.5f);
    EXPECT_FALSE(Keys::LoadBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, "Park Bridge", 1, 2), false));
    segments().ConcreteSegmentBuild({1, 2}, {});
    EXPECT_TRUE(concrete.segmentDone);
    EXPECT_TRUE(Keys::LoadBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, "Park Bridge", 1, 2), false));
    EXPECT_EQ(game().currency - before, paidForGirder + paidForGirder) << "each finished segment pays once";
    // The 54 parts are 24 girders, 24 concrete segments and 6 asphalt rows. One girder and one
    // concrete segment are done, so 2 / 54 gives about 3.7 %.
    EXPECT_NEAR(BridgeSegmentManager::GetPercentageDoneForBridge("Park Bridge"), 2.0f / 54.0f * 100.0f, 1e-4f)
        << "a finished concrete segment saves the percentage at once";
}

TEST_F(SegmentBuilding, AHitOnAFinishedSegmentChangesNothing) {
    StartBridge(1, 4, 6);
    segments().GirderSegmentBuild({0, 0}, {});
    segments().GirderSegmentBuild({3, 0}, {});
    // Taken after both girders have paid, so any difference comes from the repeated hit.
    const BigNumber before = game().currency;
    const glm::vec3 scale = Girder(0, 0).segmentGO->localScale();
    segments().GirderSegmentBuild({0, 0}, {});
    EXPECT_EQ(game().currency, before);
    EXPECT_EQ(Girder(0, 0).segmentGO->localScale(), scale);
}

TEST_F(SegmentBuilding, CriticalsFinishAtOnceAndAChanceOfZeroNever) {
    StartBridge(1, 4, 6);
    SetStrength(100, 100);  // ten hits for a girder
    // Each hit adds 10 / 100 = 0.1, so nine leave the girder just short of done. One critical
    // among them would have finished it.
    for (int hit = 0; hit < 9; ++hit) {
        segments().GirderSegmentBuild({0, 0}, {});
    }
    EXPECT_FALSE(Girder(0, 0).segmentDone);
    EXPECT_NEAR(Girder(0, 0).segmentSize, 0.9f, 1e-5f);
    EXPECT_NEAR(Girder(0, 0).segmentGO->localScale().x, 0.9f, 1e-5f) << "a girder grows along its first axis";

    // A critical hit on a fresh segment shows it and finishes it in the same hit.
    SetCritical(101.0f);
    ASSERT_FALSE(Girder(2, 3).segmentGO->activeSelf());
    segments().GirderSegmentBuild({2, 3}, {});
    EXPECT_TRUE(Girder(2, 3).segmentDone);
    EXPECT_TRUE(Girder(2, 3).segmentGO->activeSelf());
    segments().ConcreteSegmentBuild({2, 3}, {});
    EXPECT_TRUE(Concrete(2, 3).segmentDone);
    EXPECT_TRUE(Concrete(2, 3).segmentGO->activeSelf());
}

// The strength is interpolated by completed rows over the bridge's 6 rows: 3 / 6 gives 15 and 6 /
// 6 gives 20. Asphalt at 9 / 6 would reach 25 without the clamp.
TEST_F(SegmentBuilding, StrengthGrowsFromStartToEndWithTheTeamsCompletedRows) {
    StartBridge(1, 4, 6);
    SetStrength(10, 20);
    EXPECT_EQ(segments().GetSegmentPowerValueGirder(), 10.0f);
    segments().lastRowIndexGirder = 3;
    segments().lastRowIndexConcrete = 6;
    segments().lastRowIndexAsphalt = 9;
    EXPECT_EQ(segments().GetSegmentPowerValueGirder(), 15.0f);
    EXPECT_EQ(segments().GetSegmentPowerValueConcrete(), 20.0f);
    EXPECT_EQ(segments().GetSegmentPowerValueAsphalt(), 20.0f) << "t is clamped to 1";
}

// The hits come once per build cycle, so the length of a hit cannot follow the frame: at 30
// frames a second, or at a high time scale, the asphalt would grow faster than the rest.
TEST_F(SegmentBuilding, AnAsphaltHitLaysOneReferenceFrameOfAsphaltWhateverTheFrameLastsAndCriticalsThreeTimesAsMuch) {
    struct Case {
        float frame;
        float critical;
        float expected;
    };
    // A critical hit gives 1.5 rows, so the expected row index is 0 for the ordinary cases and 1
    // for the critical one.
    const float normal = 10.0f * BridgeSegmentManager::kAsphaltHitSeconds * 3.0f;  // g = 10: 0.5 rows
    for (const Case& c : {Case{0.02f, 0.0f, normal}, Case{1.0f / 60.0f, 0.0f, normal}, Case{1.5f, 0.0f, normal},
                          Case{0.02f, 101.0f, 3.0f * normal}}) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame << ", critical " << c.critical);
        // The previous case saved its asphalt length; without this the next StartBridge could
        // begin from that length instead of zero.
        Keys::DeleteAll();
        StartBridge(1, 4, 6);
        SetStrength(1, 1);  // g = 10
        SetCritical(c.critical);
        // If growth followed the frame, the 1.5 s case would ask for 10 x 1.5 x 3 = 45 rows and
        // run into the cap of 6.
        Time::deltaTime = c.frame;
        segments().AsphaltSegmentBuild({});
        EXPECT_NEAR(segments().asphaltSize, c.expected, 1e-5f);
        EXPECT_NEAR(Find("Bridge/Asphalt")->localScale().x, c.expected, 1e-5f);
        EXPECT_NEAR(Keys::LoadFloat(Keys::AsphaltKey("Park Bridge"), 0.0f), c.expected, 1e-5f);
        EXPECT_EQ(segments().lastRowIndexAsphalt, static_cast<int>(std::floor(c.expected)));
    }
}

TEST_F(SegmentBuilding, AsphaltStopsAtTheFullLengthAndItsRowReturnsToZero) {
    StartBridge(1, 4, 6);
    SetStrength(1, 1);
    // The hit adds 0.5 rows, so 5.9 would become 6.4 and has to be cut to 6.
    segments().asphaltSize = 6.0f - 0.1f;
    Time::deltaTime = 0.02f;
    const BigNumber before = game().currency;
    segments().AsphaltSegmentBuild({});
    EXPECT_EQ(segments().asphaltSize, 6.0f);
    EXPECT_EQ(segments().lastRowIndexAsphalt, 0);
    // Only entry 0, the row the index returned to, is marked. The length was set directly, so no
    // hit ever passed through the rows before.
    EXPECT_EQ(segments().asphaltLayerDone, std::vector<bool>({true, false, false, false, false, false}));
    EXPECT_GT(game().currency, before) << "every asphalt hit pays a fraction of a segment";
    // The yellow flag is read after it is recomputed, and it turns true although five of the six
    // layer entries are still false.
    segments().CalcFlags();
    EXPECT_TRUE(segments().areaDoneFlagYellow);

    const BigNumber full = game().currency;
    segments().AsphaltSegmentBuild({});
    EXPECT_EQ(segments().asphaltSize, 6.0f);
    EXPECT_GT(game().currency, full) << "hits on the complete asphalt still pay";
}

// The merge happens within the hits themselves. It needs an unbroken run from row 0: lane 1
// becomes one stretched girder with the others hidden, while the lone girder in lane 2 keeps its
// own object.
TEST_F(SegmentBuilding, FinishedGirdersOfALaneMergeIntoItsFirstGirder) {
    StartBridge(1, 4, 8);
    for (int z = 0; z < 5; ++z) {
        segments().GirderSegmentBuild({1, z}, {});
    }
    segments().GirderSegmentBuild({2, 3}, {});  // its lane's row 0 is not finished
    EXPECT_FLOAT_EQ(Girder(1, 0).segmentGO->localScale().x, 4.75f);
    EXPECT_TRUE(Girder(1, 0).segmentGO->activeSelf());
    for (int z = 1; z < 5; ++z) {
        EXPECT_FALSE(Girder(1, z).segmentGO->activeSelf()) << z;
    }
    EXPECT_TRUE(Girder(2, 3).segmentGO->activeSelf());
    EXPECT_EQ(Girder(2, 3).segmentGO->localScale().x, 1.0f);
}

TEST_F(SegmentBuilding, FinishedConcreteOfALaneIsAbsorbedOnceByItsFirstSegment) {
    StartBridge(1, 4, 8);
    // Copied before the first hit, because the merge moves this object.
    const glm::vec3 start = Concrete(2, 0).segmentGO->Position();
    for (int z = 0; z < 4; ++z) {
        segments().ConcreteSegmentBuild({2, z}, {});
        segments().ConcreteSegmentBuild({2, z}, {});
    }
    // A pass that counted the three hidden segments again would stretch the first one to 7 instead
    // of 4.
    segments().OptimizeConcrete();  // absorbed segments are not counted again
    const GameObject& first = *Concrete(2, 0).segmentGO;
    EXPECT_FLOAT_EQ(first.localScale().x, 1.0f + 3.0f);
    // Three absorbed segments add 3 to the length and move the object by half of that toward the
    // later rows, which lie at negative x. This keeps the edge at the bridge's start where it was.
    EXPECT_FLOAT_EQ(first.Position().x, start.x - 1.5f);
    for (int z = 1; z < 4; ++z) {
        EXPECT_FALSE(Concrete(2, z).segmentGO->activeSelf()) << z;
    }
}

TEST_F(SegmentBuilding, TheDebugRowFinishesTheAsphaltRowInBothLayers) {
    StartBridge(1, 3, 6);
    segments().asphaltSize = 2.5f;
    // Set together with the length, since 2.5 rows of asphalt belong to row index 2;
    // MakeCurrentRow is expected to fill that row and leave row 1 alone.
    segments().lastRowIndexAsphalt = 2;
    segments().MakeCurrentRow();
    for (int x = 0; x < 3; ++x) {
        EXPECT_TRUE(Girder(x, 2).segmentDone && Concrete(x, 2).segmentDone) << x;
        EXPECT_TRUE(Girder(x, 2).segmentGO->activeSelf());
        EXPECT_FALSE(Girder(x, 1).segmentDone);
    }
    // A key that was never written reads as the default passed here, false.
    EXPECT_FALSE(Keys::LoadBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, "Park Bridge", 0, 2), false))
        << "nothing is saved";
}

}  // namespace
}  // namespace bw::testing
