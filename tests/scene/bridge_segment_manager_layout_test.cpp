// The segment manager's layout: discovery by name, scene faults, restore, row records, the
// row fraction, the area flags, milestones and the walking height.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_loader.h"
#include "tests/scene/bridge_segment_manager_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

class SegmentLayout : public SegmentSceneTest {};

// Pins the state right after the first frame with no saved progress: objects exist for each cell
// but are inactive, and the next milestone to report is the first one, 25 %.
TEST_F(SegmentLayout, AFreshBridgeStartsHiddenWithNothingDone) {
    StartBridge(1, 4, 6);
    for (int x = 0; x < 4; ++x) {
        for (int z = 0; z < 6; ++z) {
            EXPECT_FALSE(Girder(x, z).segmentGO->activeSelf()) << x << "," << z;
            EXPECT_FALSE(Concrete(x, z).segmentGO->activeSelf()) << x << "," << z;
        }
    }
    // The asphalt is one object stretched along x by its length, so a scale of 0 on x is what
    // "nothing laid yet" looks like.
    EXPECT_EQ(Find("Bridge/Asphalt")->localScale(), glm::vec3(0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(segments().areaDoneFlagRed || segments().areaDoneFlagBlue || segments().areaDoneFlagYellow);
    EXPECT_FALSE(segments().isBridgeDone);
    EXPECT_EQ(segments().currentPercentage, 0.0f);
    EXPECT_EQ(segments().percentageTrackingTarget, 25.0f);
    // Only the two segment layers count here, 48 for a 4 x 6 grid. The asphalt adds its own units
    // to the percentage but none to this total.
    EXPECT_EQ(segments().GetTotalCubes(), 2 * 4 * 6);
}

// The lane in a concrete name is not always the grid lane. Off Park Bridge, lane 0 belongs to the
// B_ConcreteEdgeAlt objects, so B_ConcreteSegment2.5 lands in lane 3 instead of lane 2. Saves are
// keyed by the grid lane, which makes the order of shifting and restoring matter: with a lookup by
// the unshifted lane, the saved 0.5 would go to the wrong segment.
TEST_F(SegmentLayout, ConcreteNamesShiftOneLaneOnEveryBridgeButParkBridge) {
    struct Case {
        int bridge;
        SegmentIndex segment;  // where B_ConcreteSegment2.5 goes
        const char* lane0;
    };
    for (const Case& c : {Case{1, {2, 5}, "B_ConcreteSegment0.5"}, Case{2, {3, 5}, "B_ConcreteEdgeAlt.5"}}) {
        const char* bridgeName = kBridgeNames[c.bridge];
        // Its saved progress is found at the final indices.
        Keys::DeleteAll();
        // Must be written before StartBridge, because the manager reads saved progress while the
        // bridge starts.
        Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, bridgeName, c.segment.coordX, c.segment.coordZ),
                        0.5f);
        StartBridge(c.bridge, 5, 6);
        const SegmentData& segment = Concrete(c.segment.coordX, c.segment.coordZ);
        EXPECT_EQ(segment.segmentGO->name, "B_ConcreteSegment2.5") << bridgeName;
        EXPECT_EQ(segment.segmentSize, 0.5f) << bridgeName;
        EXPECT_TRUE(segment.segmentGO->activeSelf()) << bridgeName;
        // A segment that is begun but not done is shown with its size as the z scale, here 0.5 of
        // full length.
        EXPECT_EQ(segment.segmentGO->localScale(), glm::vec3(1.0f, 1.0f, 0.5f)) << bridgeName;
        EXPECT_EQ(Concrete(0, 5).segmentGO->name, c.lane0) << bridgeName;
        EXPECT_EQ(Concrete(4, 5).segmentGO->name, "B_ConcreteEdge.5") << bridgeName;
        EXPECT_EQ(Girder(3, 4).segmentGO->name, "B_GirderSegment3.4") << bridgeName;
    }
    EXPECT_TRUE(Log::RecentContains("SEG INFO 0: 0 SEG INFO 1: 5"));
}

// A scene whose segment names break the layout does not load; the message names the object
// and the rule.
TEST_F(SegmentLayout, LayoutFaultsStopTheSceneWithTheObjectAndTheRule) {
    // Each case breaks one name, or removes one object, in an otherwise whole 4 x 6 scene, and
    // lists the parts of the message that must appear.
    struct Case {
        const char* what;
        int layer;        // 0 girders, 1 concrete
        int child;        // the child to rename, or -1 to remove child 0
        const char* name;
        std::vector<std::string> expected;
    };
    // Objects are generated lane by lane, so a child index is lane * 6 + row: child 3 is [0, 3]
    // and child 23 is [3, 5]. Renaming child 3 to "B_GirderSegment0.0" therefore causes two faults
    // at once, cell [0, 0] filled twice and cell [0, 3] left empty, and both must be in the one
    // message.
    const std::vector<Case> cases = {
        {"grammar", 0, 3, "B_GirderSegmentX.1", {"Bridge/Girders/B_GirderSegmentX.1", "<lane>.<row>"}},
        {"wrong word", 0, 3, "B_GirdrSegment0.3", {"Bridge/Girders/B_GirdrSegment0.3", "\"B_GirderSegment"}},
        {"prefix", 1, 0, "ConcreteSegment0.0", {"Bridge/Concrete/ConcreteSegment0.0", "prefix \"B_\""}},
        {"outside", 0, 3, "B_GirderSegment9.0", {"B_GirderSegment9.0", "[9, 0] is outside the 4 x 6 grid"}},
        {"row outside", 1, 23, "B_ConcreteEdge.6", {"B_ConcreteEdge.6", "[3, 6] is outside"}},
        {"twice", 0, 3, "B_GirderSegment0.0", {"cell [0, 0] is already filled", "grid cell [0, 3] is filled by no object"}},
        {"empty cell", 1, -1, "", {"\"Concrete\" under \"Bridge/Concrete\": grid cell [0, 0] is filled by no object"}},
    };
    for (const Case& c : cases) {
        nlohmann::json scene = SegmentSceneJson(true, 4, 6);
        // The text goes straight to the scene loader instead of through LoadBridge, so the test
        // names the scene itself.
        scene["name"] = "Park Bridge";
        // SegmentSceneJson adds the "Bridge" object last, with the girders as its child 0 and the
        // concrete as its child 1. The case's layer number indexes that list.
        nlohmann::json& children = scene["objects"].back()["children"][c.layer]["children"];
        if (c.child < 0) {
            children.erase(0);
        } else {
            children[c.child]["name"] = c.name;
        }
        try {
            SceneLoader::LoadText(scene.dump(), "bridge.json");
            // Reached only when loading did not throw; without it a fault that goes unnoticed
            // would pass the test silently.
            ADD_FAILURE() << c.what << ": the scene loaded";
        } catch (const SceneError& error) {
            const std::string message = error.what();
            // Each fault must also name the file, the manager object and its component, whichever
            // rule was broken.
            EXPECT_NE(message.find("bridge.json: object \"SegmentManager\" component \"BridgeSegmentManager\""),
                      std::string::npos)
                << message;
            for (const std::string& part : c.expected) {
                EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
            }
        }
    }
    // The grid size itself can be at fault. The scene keeps its 4 x 6 objects while the declared
    // size becomes zero, negative or a million cells, and each must end in a SceneError. The
    // wording is not checked here.
    for (const auto& [width, length] : {std::pair{0, 6}, std::pair{4, -1}, std::pair{1000, 1000}}) {
        nlohmann::json scene = SegmentSceneJson(true, 4, 6);
        scene["name"] = "Park Bridge";
        scene["objects"][2]["components"][0]["bridgeWidth"] = width;
        scene["objects"][2]["components"][0]["bridgeLength"] = length;
        EXPECT_THROW(SceneLoader::LoadText(scene.dump(), "bridge.json"), SceneError) << width << " x " << length;
    }
    // The same scene, whole, loads.
    nlohmann::json whole = SegmentSceneJson(true, 4, 6);
    whole["name"] = "Park Bridge";
    EXPECT_NO_THROW(SceneLoader::LoadText(whole.dump(), "bridge.json"));
}

// The same kind of fault, seen through the game's own way of loading: LoadBridge does not let the
// error out but logs it, and no segment manager is left behind.
TEST_F(SegmentLayout, AFaultyBridgeSceneIsNotStarted) {
    sceneTemplate = SegmentSceneJson(true, 4, 6);
    // Child 5 of the girders is [0, 5]; its new name has a lane but no row.
    sceneTemplate["objects"].back()["children"][0]["children"][5]["name"] = "B_GirderSegment1";
    LoadBridge(1);
    EXPECT_EQ(BridgeSegmentManager::instance, nullptr);
    EXPECT_TRUE(Log::RecentContains("scene not loaded"));
    EXPECT_TRUE(Log::RecentContains("Bridge/Girders/B_GirderSegment1"));
}

// Saves a half-built bridge by hand and checks what the first frame makes of it: rows 0 to 2 of
// the girders are complete in all four lanes, lane 1 has a begun segment in row 3, and the asphalt
// is saved far longer than the bridge.
TEST_F(SegmentLayout, RestoreBringsBackSegmentsMergedLanesAndTheClampedAsphalt) {
    const char* park = "Park Bridge";
    for (int x = 0; x < 4; ++x) {
        for (int z = 0; z < 3; ++z) {
            Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, park, x, z), true);
            Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, park, x, z), 1.0f);
        }
    }
    // Row 3 is not complete with this, so it must stay out of the row records and out of the
    // merged lanes, yet still be shown at its saved size.
    Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, park, 1, 3), 0.4f);
    // Longer than the 6 rows of the bridge, so the restored size has to be cut to 6.
    Keys::SaveFloat(Keys::AsphaltKey(park), 99.0f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, park), 60.0f);
    StartBridge(1, 4, 6);

    // Rows count from 0, so three complete rows give index 2.
    EXPECT_EQ(segments().lastRowIndexGirder, 2);
    EXPECT_EQ(segments().girderLayerDone, std::vector<bool>({true, true, true, false, false, false}));
    for (int x = 0; x < 4; ++x) {
        EXPECT_TRUE(Girder(x, 0).segmentGO->activeSelf());
        // Finished rows of a lane are merged into the lane's first segment: it is stretched along
        // x to 0.95 per row, 2.85 for three rows, and the segments it stands for are hidden.
        EXPECT_FLOAT_EQ(Girder(x, 0).segmentGO->localScale().x, 0.95f * 3.0f) << "lane " << x;
        EXPECT_FALSE(Girder(x, 1).segmentGO->activeSelf());
        EXPECT_FALSE(Girder(x, 2).segmentGO->activeSelf());
    }
    const SegmentData& started = Girder(1, 3);
    EXPECT_FALSE(started.segmentDone);
    EXPECT_TRUE(started.segmentGO->activeSelf());
    EXPECT_EQ(started.segmentGO->localScale(), glm::vec3(1.0f, 1.0f, 0.4f));
    EXPECT_EQ(segments().asphaltSize, 6.0f);
    // At the full length the row index would be 6, one past the last row, and it goes back to 0
    // instead. Index 0 alone therefore does not tell an unbuilt road from a finished one; the size
    // and the yellow flag do.
    EXPECT_EQ(segments().lastRowIndexAsphalt, 0);
    EXPECT_EQ(Find("Bridge/Asphalt")->localScale(), glm::vec3(6.0f, 1.0f, 1.0f));
    EXPECT_TRUE(segments().areaDoneFlagYellow);
    EXPECT_EQ(segments().percentageTrackingTarget, 75.0f) << "the next milestone after a saved 60 %";
}

// A row is marked only if it and the rows before it are complete in all lanes. Rows {0, 1, 2, 3,
// 4, 6} mark 0 to 4 and leave 6 out because 5 is missing; rows {1, 2} mark nothing because row 0
// is missing. With only row 0 complete the row is marked, but the getter still answers -1 and the
// kept index stays 0.
TEST_F(SegmentLayout, RowRecordsMarkOnlyTheCompletePrefix) {
    struct Case {
        std::vector<int> completeRows;
        int expectedResult;
        int expectedLast;
        std::vector<bool> expectedMarked;
    };
    const std::vector<Case> cases = {
        {{0}, -1, 0, {true, false, false, false, false, false, false, false}},
        {{0, 1}, 1, 1, {true, true, false, false, false, false, false, false}},
        {{0, 1, 2, 3, 4, 6}, 4, 4, {true, true, true, true, true, false, false, false}},
        {{1, 2}, -1, 0, {false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Loads the scene anew for each case, so rows finished in the case before do not carry
        // over.
        StartBridge(1, 3, 8);
        for (int row : c.completeRows) {
            FinishGirders(row, row + 1);
            FinishConcrete(row, row + 1);
        }
        // No frame runs after the rows were finished, so the records compared below are current
        // without the manager's update.
        EXPECT_EQ(segments().GetLastRowGirder(), c.expectedResult);
        EXPECT_EQ(segments().GetLastRowConcrete(), c.expectedResult);
        EXPECT_EQ(segments().lastRowIndexGirder, c.expectedLast);
        EXPECT_EQ(segments().lastRowIndexConcrete, c.expectedLast);
        EXPECT_EQ(segments().girderLayerDone, c.expectedMarked);
        EXPECT_EQ(segments().concreteLayerDone, c.expectedMarked);
    }
}

// The second ask has to continue from where the first one stopped and take in more than one new
// row. The girders and the concrete end at different rows, 3 and 2, so a mix-up of the two layers
// would show.
TEST_F(SegmentLayout, RowsFinishedBetweenTwoRefreshesAreMarkedByTheSecond) {
    StartBridge(1, 3, 8);
    FinishGirders(0, 2);
    FinishConcrete(0, 2);
    ASSERT_EQ(segments().GetLastRowGirder(), 1);
    ASSERT_EQ(segments().GetLastRowConcrete(), 1);
    FinishGirders(2, 4);
    FinishConcrete(2, 3);
    EXPECT_EQ(segments().GetLastRowGirder(), 3);
    EXPECT_EQ(segments().GetLastRowConcrete(), 2);
    EXPECT_EQ(segments().girderLayerDone, std::vector<bool>({true, true, true, true, false, false, false, false}));
    EXPECT_EQ(segments().concreteLayerDone, std::vector<bool>({true, true, true, false, false, false, false, false}));
}

TEST_F(SegmentLayout, ThePercentageFollowsSegmentsAndAsphaltInAnyOrder) {
    StartBridge(1, 3, 8);  // 2 layers of 3 x 8 cells, and 8 rows of asphalt
    // One unit per cell plus one per row of asphalt, 56 in all. Nine done cells and 1.5 rows of
    // asphalt give 10.5 / 56, or 18.75 %. The results are compared exactly, so the order of the
    // float operations matters.
    const auto expected = [](int done, float asphalt) { return (done + asphalt) / (48.0f + 8.0f) * 100.0f; };
    FinishGirders(0, 2);
    EXPECT_EQ(segments().GetPercentageDone(), expected(6, 0.0f));
    // Written without MarkSegmentsChanged: the asphalt's share has to be read at each call and not
    // kept along with the count of done cells.
    segments().asphaltSize = 1.5f;
    EXPECT_EQ(segments().GetPercentageDone(), expected(6, 1.5f));
    FinishConcrete(0, 1);
    EXPECT_EQ(segments().GetPercentageDone(), expected(9, 1.5f));
    // The count must also be able to fall, from 9 to 8 cells. A flag written directly has to be
    // followed by MarkSegmentsChanged, as the fixture's helpers do.
    Girder(1, 0).segmentDone = false;
    segments().MarkSegmentsChanged();
    EXPECT_EQ(segments().GetPercentageDone(), expected(8, 1.5f));
}

// The fraction divides by length - 1, the index of the last row, and is capped at 1. For 80 rows,
// 40 done ones give 40 / 79, while both 79 and 80 give 1. The lengths start at 2, since a single
// row would make the divisor 0.
TEST_F(SegmentLayout, RowFractionCountsTheLeadingDoneRows) {
    for (int length : {2, 3, 80}) {
        for (int done = 0; done <= length; ++done) {
            std::vector<bool> rows(length, false);
            std::fill(rows.begin(), rows.begin() + done, true);
            const float expected = std::min(1.0f, static_cast<float>(done) / static_cast<float>(length - 1));
            EXPECT_FLOAT_EQ(BridgeSegmentManager::GetBoolArrayCompletionPercentage(rows), expected)
                << done << " of " << length;
        }
    }
}

TEST_F(SegmentLayout, SlidersAndAreaFlagsFollowTheLayers) {
    StartBridge(1, 2, 80);
    FinishGirders(0, 79);
    // Brings the girder row records up to date before the slider value is computed from them.
    segments().GetLastRowGirder();
    segments().CalcFlags();
    // A full slider does not mean a finished layer: 79 / 79 is 1 with row 79 still open, which is
    // why the area flag is checked apart from it.
    EXPECT_EQ(segments().completionSliderValues[0], 1.0f) << "79 of 80 rows already read 1";
    EXPECT_FALSE(segments().areaDoneFlagRed);
    FinishGirders(79, 80);
    FinishConcrete(0, 80);
    // No row getter is called first this time; CalcFlags alone has to notice the last girder row
    // and the whole concrete layer.
    segments().CalcFlags();
    EXPECT_TRUE(segments().areaDoneFlagRed);
    EXPECT_TRUE(segments().areaDoneFlagBlue);
    EXPECT_FALSE(segments().areaDoneFlagYellow);
}

// The row index is the whole part of the asphalt's length: 1.0 gives 1 and 5.9 gives 5. Lengths
// 6.0 and 0.5 both give row 0 but differ in the flag, so the flag cannot be drawn from the index
// alone.
TEST_F(SegmentLayout, TheYellowAreaIsDoneOnlyWhenTheAsphaltReachedTheEnd) {
    struct Case {
        float saved;
        int expectedRow;
        bool expectedFlag;
    };
    for (const Case& c : {Case{6.0f, 0, true}, Case{1.0f, 1, false}, Case{0.5f, 0, false}, Case{5.9f, 5, false}}) {
        Keys::SaveFloat(Keys::AsphaltKey("Park Bridge"), c.saved);
        StartBridge(1, 4, 6);
        EXPECT_EQ(segments().lastRowIndexAsphalt, c.expectedRow) << c.saved;
        EXPECT_EQ(segments().areaDoneFlagYellow, c.expectedFlag) << c.saved;
    }
}

// A jump from 0 to 88.9 % passes three milestones together, but each frame reports one and moves
// the target one step on. The fourth frame finds 88.9 below 100 and reports nothing.
TEST_F(SegmentLayout, MilestonesPassedAtOnceAreReportedOnConsecutiveFrames) {
    StartBridge(1, 4, 6);
    FinishGirders(0, 6);
    FinishConcrete(0, 6);  // 48 of 54 units: 88.9 %
    std::vector<float> targets;
    std::vector<std::string> reports;
    for (int frame = 0; frame < 4; ++frame) {
        // Cleared before each frame so that a report found afterwards belongs to this frame; an
        // old one would otherwise be collected again.
        Log::ClearRecent();
        Frame();
        targets.push_back(segments().percentageTrackingTarget);
        for (const char* report : {"25_percent", "50_percent", "75_percent", "Completed"}) {
            if (Log::RecentContains(std::string("Construction:Park Bridge:") + report)) reports.push_back(report);
        }
    }
    EXPECT_EQ(targets, std::vector<float>({50.0f, 75.0f, 100.0f, 100.0f}));
    EXPECT_EQ(reports, std::vector<std::string>({"25_percent", "50_percent", "75_percent"}));
    EXPECT_NEAR(segments().currentPercentage, 48.0f / 54.0f * 100.0f, 1e-4f);
    // The static lookup takes only a bridge name, and must agree with the running manager.
    EXPECT_NEAR(BridgeSegmentManager::GetPercentageDoneForBridge("Park Bridge"), 48.0f / 54.0f * 100.0f, 1e-4f);
    EXPECT_FALSE(segments().isBridgeDone);

    segments().asphaltSize = 6.0f;  // the full length: the row index is back at 0
    Frame();
    EXPECT_TRUE(Log::RecentContains("Construction:Park Bridge:Completed"));
    // Without clearing, the report of the frame before would still be found and the check for a
    // second one would fail.
    Log::ClearRecent();
    Frame();
    EXPECT_FALSE(Log::RecentContains("Construction:Park Bridge:Completed")) << "reported once";
    EXPECT_TRUE(segments().isBridgeDone);
    // A target no percentage can reach, so no further milestone is due once the bridge is
    // complete.
    EXPECT_EQ(segments().percentageTrackingTarget, 1000.0f);
    EXPECT_EQ(segments().currentPercentage, 100.0f);
    EXPECT_FALSE(Find("Bridge/WorkerArea")->activeSelf());
}

// "Construction:<bridge>:Started" when a bridge scene starts fresh: Park Bridge whenever it is
// at 0 %, the other bridges on their first visit under 25 %.
TEST_F(SegmentLayout, AFreshBridgeReportsTheStartOfItsConstruction) {
    struct Case {
        int bridge;
        float savedPercentage;
        bool firstTime;
        bool reported;
    };
    // The pairs differ in one thing at a time. Park Bridge at 0 % reports with or without the
    // first-visit flag, but the second bridge at 0 % needs that flag. 24 and 25 % show that the
    // limit itself no longer counts as fresh.
    const Case cases[] = {
        {1, 0.0f, true, true},    {1, 0.0f, false, true}, {1, 10.0f, true, false},
        {2, 0.0f, true, true},    {2, 24.0f, true, true}, {2, 25.0f, true, false},
        {2, 0.0f, false, false},  {3, 10.0f, true, true},
    };
    for (const Case& c : cases) {
        const char* bridgeName = kBridgeNames[c.bridge];
        // Removes what the case before saved, so only the two values written next decide the
        // outcome.
        Keys::DeleteAll();
        Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, bridgeName), c.savedPercentage);
        Keys::SaveBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, bridgeName), c.firstTime);
        Log::ClearRecent();
        StartBridge(c.bridge, 4, 6);
        EXPECT_EQ(Log::RecentContains(std::string("Construction:") + bridgeName + ":Started"), c.reported)
            << bridgeName << " at " << c.savedPercentage << " %, first time " << c.firstTime;
    }
}

// An empty grid counts as done: a bridge without a concrete layer has its BLUE area done from
// the start, a scene without any layer has no areas at all.
TEST_F(SegmentLayout, AnEmptyGridIsDone) {
    sceneTemplate = SegmentSceneJson(true, 4, 6);
    nlohmann::json& manager = sceneTemplate["objects"][2]["components"][0];
    // Entry 1 is the concrete in both lists. Its objects stay in the scene, but no layer lays
    // claim to them.
    manager["segmentTypes"].erase(1);
    manager["segmentParentTypes"].erase(1);
    // StartBridge cannot be used here, since it replaces the scene template with a complete one.
    LoadBridge(1);
    Frame();
    EXPECT_FALSE(segments().IsGirderDone());
    EXPECT_TRUE(segments().IsConcreteDone());
    EXPECT_FALSE(segments().areaDoneFlagRed);
    EXPECT_TRUE(segments().areaDoneFlagBlue);

    sceneTemplate = BridgeSceneJson();
    Log::ClearRecent();
    LoadBridge(1);
    Frame();
    EXPECT_TRUE(segments().IsGirderDone());
    EXPECT_TRUE(segments().IsConcreteDone());
    // Both layers count as done, yet no flag is set: without a single layer there is no area to
    // finish, and no start of construction to report.
    EXPECT_FALSE(segments().areaDoneFlagRed || segments().areaDoneFlagBlue || segments().areaDoneFlagYellow);
    EXPECT_FALSE(Log::RecentContains("Construction:Park Bridge:Started"));
}

// Lanes lie along z and rows along x, as in the bridge scenes: [x, z] stands at (-z, y, x).
TEST_F(SegmentLayout, WalkingHeightReadsTheLaneFromZAndTheRowFromX) {
    StartBridge(1, 4, 6);
    // Changes only the height, so the segment keeps its lane and row on the ground.
    const auto raise = [](SegmentData& segment, float y) {
        glm::vec3 position = segment.segmentGO->Position();
        position.y = y;
        segment.segmentGO->SetPosition(position);
    };
    raise(Girder(3, 0), 2.0f);
    raise(Girder(0, 5), 3.0f);
    raise(Girder(1, 2), 4.0f);
    raise(Concrete(3, 0), 5.0f);
    struct Case {
        glm::vec3 position;
        float girder;
    };
    // The result is the segment's height plus 1. The position is rounded to the nearest row and
    // lane and held inside the grid: x -1.6 and z 0.6 give row 2 and lane 1, whose height of 4
    // reads as 5, and (100, 100) ends at lane 3, row 0.
    for (const Case& c : {Case{{100.0f, 0.0f, 100.0f}, 3.0f},    // before row 0, past lane 3
                          Case{{-100.0f, 0.0f, -100.0f}, 4.0f},  // past row 5, before lane 0
                          Case{{-1.6f, 0.0f, 0.6f}, 5.0f},       // closest to [1, 2]
                          Case{{-2.4f, 0.0f, 1.4f}, 5.0f},
                          Case{{0.4f, 0.0f, -0.4f}, 1.0f}}) {     // [0, 0], still at height 0
        EXPECT_EQ(segments().GetLayerPosYGirder(c.position), c.girder) << c.position.x << "," << c.position.z;
    }
    EXPECT_EQ(segments().GetLayerPosYConcrete({100.0f, 0.0f, 100.0f}), 6.0f);

    // A lane's first concrete segment moves as it absorbs the finished ones; the rows stay put.
    FinishConcrete(0, 3);
    for (int z = 0; z < 3; ++z) {
        Concrete(1, z).segmentGO->SetActive(true);  // shown, as finished hits leave them
    }
    segments().OptimizeConcrete();
    // If the merge had not moved the first segment, the check below would prove nothing about a
    // lane whose objects have shifted.
    ASSERT_NE(Concrete(1, 0).segmentGO->Position().x, 0.0f);
    // Raised after the merge, so the answer of 8 can only come from cell [1, 2].
    raise(Concrete(1, 2), 7.0f);
    EXPECT_EQ(segments().GetLayerPosYConcrete({-2.0f, 0.0f, 1.0f}), 8.0f);
}

// The layer is looked up by comparing names without regard to case. The name is changed on the
// running manager, so a lookup has to follow the present name and not one remembered from the
// start.
TEST_F(SegmentLayout, ATeamsLayerIsFoundByItsNameInAnyCaseOnly) {
    StartBridge(1, 2, 2);
    struct Case {
        const char* girderName;
        bool found;
    };
    // "Girde" and "Girders" catch a comparison that stops at the shorter name. The odd characters
    // differ from the right letter in bits other than the one for case, so folding case by masking
    // too many bits would wrongly accept them.
    for (const Case& c : {Case{"Girder", true}, Case{"GIRDER", true}, Case{"girdeR", true}, Case{"Girde", false},
                          Case{"Girders", false}, Case{"Gir$er", false}, Case{"Gird\x05r", false},
                          Case{"Gird\xc5r", false}, Case{"", false}}) {
        SCOPED_TRACE(c.girderName);
        segments().segmentTypes[0].segmentTypeName = c.girderName;
        EXPECT_EQ(segments().GetSegmentDataByIndex(1, 1, WorkerColor::RED) != nullptr, c.found);
        EXPECT_NE(segments().GetSegmentDataByIndex(1, 1, WorkerColor::BLUE), nullptr) << "the other layer stays";
    }
    segments().segmentTypes[0].segmentTypeName = "Girder";
}

TEST_F(SegmentLayout, YellowHasNoGridAndDebugListsEveryCell) {
    StartBridge(1, 2, 2);
    EXPECT_EQ(segments().GetSegmentData({0, 0}, WorkerColor::YELLOW), nullptr);
    // Lane 2 is the first one past a grid two lanes wide; it gives null and not a segment of
    // another lane.
    EXPECT_EQ(segments().GetSegmentDataByIndex(2, 0, WorkerColor::RED), nullptr);
    segments().DebugSegments();
    EXPECT_TRUE(Log::RecentContains("SEGMENT: 1,1 = B_GirderSegment1.1"));
    EXPECT_TRUE(Log::RecentContains("SEGMENT: 1,0 = B_ConcreteEdge.0"));
}

}  // namespace
}  // namespace bw::testing
