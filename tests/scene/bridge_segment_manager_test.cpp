// The row records of the segment manager: the last complete row of each layer.

#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bw {
namespace {

// A manager on a bare object, with no segment objects and no scene file. The tests write the row
// records by hand, and the getters answer from what stands there.
class SegmentRows : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the manager is created so that nothing from an earlier test remains in the
        // scene.
        SceneManager::Reset();
        segments = GameObject::Create("Bridge")->AddComponent<BridgeSegmentManager>();
    }
    void TearDown() override { SceneManager::Reset(); }

    // Points into the scene and does not own the component; it is not valid after the reset in
    // TearDown.
    BridgeSegmentManager* segments = nullptr;
};

TEST_F(SegmentRows, CreationMakesOneEntryPerRowInEveryLayer) {
    EXPECT_EQ(BridgeSegmentManager::instance, segments);
    // No length is set, so the 80 rows are the manager's default.
    EXPECT_EQ(segments->girderLayerDone, std::vector<bool>(80, false));
    EXPECT_EQ(segments->concreteLayerDone.size(), 80u);
    EXPECT_EQ(segments->asphaltLayerDone.size(), 80u);
}

TEST_F(SegmentRows, LastRowIsTheEndOfTheCompletePrefixAndRowZeroIsNeverReported) {
    struct Case {
        int completeRows;
        int expectedResult;
        int expectedKept;
    };
    for (const Case& c : {Case{0, -1, 0}, Case{1, -1, 0}, Case{2, 1, 1}, Case{5, 4, 4}, Case{80, 79, 79}}) {
        segments->girderLayerDone.assign(80, false);
        segments->concreteLayerDone.assign(80, false);
        segments->asphaltLayerDone.assign(80, false);
        // The kept indices must be zeroed by hand for each case, because an answer of -1 leaves
        // them as they were.
        segments->lastRowIndexGirder = segments->lastRowIndexConcrete = segments->lastRowIndexAsphalt = 0;
        for (int row = 0; row < c.completeRows; ++row) {
            segments->girderLayerDone[row] = segments->concreteLayerDone[row] = segments->asphaltLayerDone[row] = true;
        }
        EXPECT_EQ(segments->GetLastRowGirder(), c.expectedResult) << c.completeRows;
        EXPECT_EQ(segments->GetLastRowConcrete(), c.expectedResult) << c.completeRows;
        EXPECT_EQ(segments->GetLastRowAsphalt(), c.expectedResult) << c.completeRows;
        EXPECT_EQ(segments->lastRowIndexGirder, c.expectedKept) << c.completeRows;
        EXPECT_EQ(segments->lastRowIndexConcrete, c.expectedKept) << c.completeRows;
        EXPECT_EQ(segments->lastRowIndexAsphalt, c.expectedKept) << c.completeRows;
    }
}

// The answer and the kept index part ways when no row is found: the call returns -1 while
// lastRowIndexGirder stays at 2.
TEST_F(SegmentRows, NoRowKeepsTheLastIndexFoundBefore) {
    segments->girderLayerDone[0] = segments->girderLayerDone[1] = segments->girderLayerDone[2] = true;
    ASSERT_EQ(segments->GetLastRowGirder(), 2);
    segments->girderLayerDone.assign(80, false);
    EXPECT_EQ(segments->GetLastRowGirder(), -1);
    EXPECT_EQ(segments->lastRowIndexGirder, 2);
}

// The getter takes the highest marked row and does not look for gaps. Keeping rows behind a gap
// unmarked is up to whoever fills the records.
TEST_F(SegmentRows, ARowMarkedPastAGapIsStillTheLastRow) {
    segments->girderLayerDone[0] = segments->girderLayerDone[1] = segments->girderLayerDone[5] = true;
    EXPECT_EQ(segments->GetLastRowGirder(), 5);
    EXPECT_EQ(segments->lastRowIndexGirder, 5);
}

TEST_F(SegmentRows, RecordsRewrittenBetweenTwoAsksAreReadAgain) {
    const auto markRows = [&](int completeRows) {
        segments->asphaltLayerDone.assign(80, false);
        segments->girderLayerDone.assign(80, false);
        for (int row = 0; row < completeRows; ++row) {
            segments->asphaltLayerDone[row] = segments->girderLayerDone[row] = true;
        }
    };
    // The counts rise, fall, drop to none and jump to all, so an answer remembered from an earlier
    // ask would be wrong at the next step.
    for (int completeRows : {4, 7, 4, 0, 80}) {
        markRows(completeRows);
        const int expected = completeRows >= 2 ? completeRows - 1 : -1;
        EXPECT_EQ(segments->GetLastRowAsphalt(), expected) << completeRows;
        EXPECT_EQ(segments->GetLastRowAsphalt(), expected) << completeRows << ", asked again";
        EXPECT_EQ(segments->GetLastRowGirder(), expected) << completeRows;
    }
    // Only the kept index is changed here, not the records. A getter that skips its work when the
    // records are the same must still write the index back.
    segments->lastRowIndexAsphalt = 0;
    EXPECT_EQ(segments->GetLastRowAsphalt(), 79);
    EXPECT_EQ(segments->lastRowIndexAsphalt, 79) << "an unchanged answer still sets the kept index";
}

}  // namespace
}  // namespace bw
