// Traffic in a bridge scene: spawn thresholds of each kind, ships alone before the bridge is
// finished, kinds without a path, and vehicles that drive to their end marker and go.

#include "world/bridge_traffic.h"

#include <algorithm>
#include <string>

#include "world/bridge_vehicle.h"
#include "game_fixture.h"

namespace bw::testing {
namespace {

using nlohmann::json;

// In the order of the PathType values: the names below are looked up by the number of the kind, so
// both lists have to change together.
constexpr PathType kAllKinds[] = {PathType::Car, PathType::Ship, PathType::Train, PathType::Pedestrian};
// Template names by kind.
constexpr const char* kTemplateNames[] = {"Car", "Ship", "Train", "Walker"};

// Adds traffic to the game fixture's scene: one vehicle template, one pair of markers and one path
// for each kind. The bridge counts as unfinished until a test calls FinishBridge.
class BridgeTrafficTest : public GameSceneTest {
protected:
    void SetUp() override {
        // Has to come first, as it provides the scene template that the rest of this method
        // extends.
        GameSceneTest::SetUp();
        json& templates = sceneTemplate["templates"];
        for (const char* name : kTemplateNames) {
            // Standing vehicles: nothing arrives unless a test gives them speed.
            templates[name] = {{"components", {{{"type", "BridgeVehicle"}, {"speed", 0}}}}};
        }
        json markers = json::array();
        json paths = json::array();
        for (const PathType kind : kAllKinds) {
            const std::string name = kPathTypeNames[static_cast<int>(kind)];
            // Two markers are added per kind, so the paths lie at z 0, 2, 4 and 6 and none shares
            // its line with another. Each runs 20 units along x.
            const float lane = static_cast<float>(markers.size());
            markers.push_back({{"name", name + "Start"}, {"position", {0, 0, lane}}, {"rotation", {0, 90, 0}}});
            markers.push_back({{"name", name + "End"}, {"position", {20, 0, lane}}});
            paths.push_back({{"pathType", name}, {"start", "Markers/" + name + "Start"}, {"end", "Markers/" + name + "End"}});
        }
        sceneTemplate["objects"].push_back({{"name", "Markers"}, {"children", markers}});
        // Stays the last object of the scene; the test of a broken path reaches it with back().
        sceneTemplate["objects"].push_back(
            {{"name", "Traffic"},
             {"components",
              {{{"type", "BridgeTraffic"}, {"cars", {"@Car"}}, {"ships", {"@Ship"}}, {"trains", {"@Train"}},
                {"pedestrians", {"@Walker"}}, {"paths", paths}}}}});
    }

    // Loads Harbour Bridge and runs its first frame (Start: the timers begin at 0).
    void Begin() {
        LoadBridge(3);
        Frame();
    }

    BridgeTraffic& traffic() { return *SceneManager::FindPath("Traffic")->GetComponent<BridgeTraffic>(); }

    // Sets the area flags directly instead of building the bridge, which is enough for the traffic
    // to take it as finished.
    void FinishBridge() {
        BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
        segments.areaDoneFlagRed = true;
        segments.areaDoneFlagBlue = true;
        segments.areaDoneFlagYellow = true;
    }

    // Vehicles of a kind in the scene, not counting those on their way out.
    static int CountOf(PathType kind) {
        int count = 0;
        for (BridgeVehicle* vehicle : SceneManager::FindObjectsOfType<BridgeVehicle>()) {
            const GameObject* object = vehicle->gameObject();
            // The template itself carries a BridgeVehicle too and would be counted without this
            // check, as would copies already destroyed but still in the scene.
            if (!object->IsTemplate() && !object->IsDestroyed() && object->name == kTemplateNames[static_cast<int>(kind)]) {
                ++count;
            }
        }
        return count;
    }

    static void RemoveAllVehicles() {
        for (BridgeVehicle* vehicle : SceneManager::FindObjectsOfType<BridgeVehicle>()) {
            // The templates must survive, or nothing could be spawned after the first clearing.
            if (!vehicle->gameObject()->IsTemplate()) {
                Destroy(vehicle->gameObject());
            }
        }
    }

    // The game-clock times at which a kind spawned during that many seconds of 60 Hz frames.
    std::vector<float> SpawnTimes(PathType kind, float seconds) {
        std::vector<float> times;
        int seen = CountOf(kind);
        const float end = Time::time + seconds;
        while (Time::time < end) {
            Frame();
            const int now = CountOf(kind);
            // Notes one time per new vehicle, even if several came in the same frame. This relies
            // on the count never falling, which holds while the vehicles stand still.
            for (; seen < now; ++seen) {
                times.push_back(Time::time);
            }
        }
        return times;
    }
};

TEST_F(BridgeTrafficTest, ThresholdOfEachKind) {
    // One frame of the given length after a spawn: how often a vehicle goes (of 400 tries).
    enum class Spawns { Never, Sometimes, Always };
    struct Case {
        PathType kind;
        float frameSeconds;
        // Spawn intervals are partly random, so a length inside the range can only be tested by
        // frequency, while lengths just outside it have a certain result.
        Spawns spawns;
    };
    const Case cases[] = {
        {PathType::Car, 0.99f, Spawns::Never},          // 1 + [0, 0.5]
        {PathType::Car, 1.1f, Spawns::Sometimes},
        {PathType::Car, 1.51f, Spawns::Always},
        {PathType::Pedestrian, 1.29f, Spawns::Never},   // 1.5 + [-0.2, 1]
        {PathType::Pedestrian, 1.33f, Spawns::Sometimes},
        {PathType::Pedestrian, 2.51f, Spawns::Always},
        {PathType::Ship, 9.99f, Spawns::Never},         // 10
        {PathType::Ship, 10.01f, Spawns::Always},
        {PathType::Train, 16.99f, Spawns::Never},       // 17
        {PathType::Train, 17.01f, Spawns::Always},
    };
    // Enough tries for the rarest case: 1.33 s lies only 0.03 s into the pedestrians' range of 1.3
    // to 2.5 s, which is about 10 hits in 400 if the draw is even.
    constexpr int kTries = 400;
    Begin();
    FinishBridge();
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << kPathTypeNames[static_cast<int>(each.kind)] << " after "
                                          << each.frameSeconds << " s");
        int spawned = 0;
        for (int i = 0; i < kTries; ++i) {
            BridgeTraffic& t = traffic();
            // With the timers at 0, the length of the next frame is the whole time waited. Other
            // kinds may spawn in it as well, but only the kind under test is counted.
            t.spawnerCarTimer = t.spawnerShipTimer = t.spawnerTrainTimer = t.spawnerPedestrianTimer = 0.0f;
            Frame(each.frameSeconds);
            spawned += CountOf(each.kind);
            // Leaves no vehicle for the next try to count again.
            RemoveAllVehicles();
        }
        switch (each.spawns) {
            case Spawns::Never: EXPECT_EQ(spawned, 0); break;
            case Spawns::Sometimes:
                EXPECT_GT(spawned, 0);
                EXPECT_LT(spawned, kTries);
                break;
            // Equality with the number of tries also shows that one frame never brings two
            // vehicles of the kind.
            case Spawns::Always: EXPECT_EQ(spawned, kTries); break;
        }
    }
}

TEST_F(BridgeTrafficTest, CarsOnAFinishedBridgeComeOneToOneAndAHalfSecondsApart) {
    Begin();
    FinishBridge();
    const std::vector<float> times = SpawnTimes(PathType::Car, 60.0f);
    // At the longest gap of about 1.5 s, 60 s still bring some 40 cars, so 30 leaves room and
    // keeps the loop below from passing on an empty list.
    ASSERT_GE(times.size(), 30u);
    for (size_t i = 1; i < times.size(); ++i) {
        const float gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 1.0f);
        // The timer is looked at once a frame, so a car can come up to a frame after its interval
        // ends; the extra half frame absorbs rounding.
        EXPECT_LE(gap, 1.5f + kFrameSeconds * 1.5f);
    }
}

TEST_F(BridgeTrafficTest, OnlyShipsBeforeTheBridgeIsFinishedUnlessTestTraffic) {
    struct Case {
        const char* name;
        bool finished;
        bool testTraffic;
        bool landTraffic;
    };
    const Case cases[] = {
        {"unfinished", false, false, false},
        {"unfinished, test traffic", false, true, true},
        {"finished", true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Begin();
        traffic().testTraffic = each.testTraffic;
        if (each.finished) {
            FinishBridge();
        }
        // 18 s is past the first ship and train but short of the second ones at 20 and 34 s, hence
        // exactly one of each. Even at their longest intervals, 1.5 and 2.5 s, there is time for
        // about 12 cars and 7 pedestrians.
        Frames(18 * 60);  // one ship at 10 s, one train at 17 s
        EXPECT_EQ(CountOf(PathType::Ship), 1);
        EXPECT_EQ(CountOf(PathType::Train) == 1, each.landTraffic);
        EXPECT_EQ(CountOf(PathType::Car) > 10, each.landTraffic);
        EXPECT_EQ(CountOf(PathType::Pedestrian) > 5, each.landTraffic);
        // The comparisons above would also accept a few cars on an unfinished bridge; this asks
        // for none at all.
        if (!each.landTraffic) {
            EXPECT_EQ(CountOf(PathType::Car) + CountOf(PathType::Train) + CountOf(PathType::Pedestrian), 0);
        }
    }
}

TEST_F(BridgeTrafficTest, FinishingTheBridgeLetsEveryWaitingKindGoAtOnce) {
    Begin();
    // Long enough for the timers of all land kinds to pass their thresholds while they are held
    // back.
    Frames(18 * 60);
    ASSERT_EQ(CountOf(PathType::Car) + CountOf(PathType::Train) + CountOf(PathType::Pedestrian), 0);
    FinishBridge();
    Frame();
    // One of each and not a backlog: the 18 s of waiting count as a single due spawn.
    EXPECT_EQ(CountOf(PathType::Car), 1);
    EXPECT_EQ(CountOf(PathType::Train), 1);
    EXPECT_EQ(CountOf(PathType::Pedestrian), 1);
}

TEST_F(BridgeTrafficTest, KindWithoutPathNeverSpawnsButItsTimerStillResets) {
    Begin();
    FinishBridge();
    // Removed from the running component, so the train's timer and template are still there and
    // only its path is gone.
    std::erase_if(traffic().paths, [](const Path& path) { return path.pathType == PathType::Train; });
    float longest = 0.0f;
    int resets = 0;
    float previous = traffic().spawnerTrainTimer;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        Frame();
        const float timer = traffic().spawnerTrainTimer;
        longest = std::max(longest, timer);
        // The timer only grows between spawns, so a lower value than in the frame before is a
        // reset. In 40 s that happens at about 17 and 34 s, twice.
        resets += timer < previous ? 1 : 0;
        previous = timer;
    }
    EXPECT_EQ(CountOf(PathType::Train), 0);
    EXPECT_EQ(resets, 2);
    // Shows that the timer does not run on past its threshold while there is nowhere to send a
    // train.
    EXPECT_LE(longest, 17.0f + kFrameSeconds * 1.5f);
}

TEST_F(BridgeTrafficTest, VehicleStartsOnItsPathFacingTheStartMarker) {
    Begin();
    GameObject* copy = traffic().SpawnVehicle(PathType::Ship);
    ASSERT_NE(copy, nullptr);
    const GameObject* start = Find("Markers/ShipStart");
    EXPECT_EQ(copy->Position(), start->Position());
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    EXPECT_NEAR(glm::dot(copy->Rotation(), start->Rotation()), 1.0f, 1e-5f);
    const BridgeVehicle& vehicle = *copy->GetComponent<BridgeVehicle>();
    EXPECT_EQ(vehicle.startPosition, start->Position());
    EXPECT_EQ(vehicle.endPosition, Find("Markers/ShipEnd")->Position());
}

TEST_F(BridgeTrafficTest, AFasterCarKeepsItsGapBehindTheCarAheadOnItsPath) {
    Begin();
    GameObject* ahead = traffic().SpawnVehicle(PathType::Car);
    ahead->GetComponent<BridgeVehicle>()->speed = 2.0f;
    Frames(120);  // two seconds: four units along
    GameObject* behind = traffic().SpawnVehicle(PathType::Car);
    BridgeVehicle& follower = *behind->GetComponent<BridgeVehicle>();
    // The follower starts 4 units behind and gains 6 units a second, so it reaches the gap of 3
    // after about a sixth of a second and has to hold it for the rest of the 3 s.
    follower.speed = 8.0f;
    follower.minimumGap = 3.0f;
    float closest = 100.0f;
    for (int frame = 0; frame < 180; ++frame) {
        Frame();
        // The smallest distance over all frames is kept, because a short dip below the gap would
        // not show in the final positions.
        closest = std::min(closest, ahead->Position().x - behind->Position().x);
    }
    EXPECT_GE(closest, 3.0f - 1e-4f);
    EXPECT_NEAR(ahead->Position().x - behind->Position().x, 3.0f, 1e-3f) << "it follows at the gap, not further back";

    // Once the one ahead is gone the follower drives at its own speed again.
    Destroy(ahead);
    // Lets the removal take effect before the distance is measured.
    Frame();
    const float before = behind->Position().x;
    Frames(6);
    // Six frames at 8 units a second are 0.8 units; still held to the old pace it would cover 0.2.
    EXPECT_NEAR(behind->Position().x - before, 8.0f * 6.0f / 60.0f, 1e-3f);
}

TEST_F(BridgeTrafficTest, VehicleGoesOnceCloserThanFiveHundredthsToItsEnd) {
    // A path of 20 units at 10 units a second: after 1.994 s the vehicle is 0.06 from its end,
    // after 1.996 s 0.04.
    struct Case {
        float secondsOnTheWay;
        bool gone;
    };
    // The last case would carry the vehicle 30 units past its end in one frame; it must count as
    // arrived and not drive on. Even 5 s is too short for a new ship to spawn, which would spoil
    // the count.
    const Case cases[] = {{1.994f, false}, {1.996f, true}, {5.0f, true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.secondsOnTheWay);
        Begin();
        GameObject* copy = traffic().SpawnVehicle(PathType::Ship);
        copy->GetComponent<BridgeVehicle>()->speed = 10.0f;
        // A frame of no length runs the vehicle's Start without moving it, so the next frame alone
        // sets the distance covered.
        Frame(0.0f);  // its Start, standing still
        Frame(each.secondsOnTheWay);
        EXPECT_EQ(CountOf(PathType::Ship), each.gone ? 0 : 1);
        if (!each.gone) {
            EXPECT_LE(copy->Position().x, 20.0f);
        }
    }
}

TEST_F(BridgeTrafficTest, PathToNowhereStopsTheScene) {
    json& objects = sceneTemplate["objects"];
    // Paths stand in the order of the kinds, so entry 1 is the ship's.
    objects.back()["components"][0]["paths"][1]["end"] = "Markers/Nowhere";
    LoadBridge(3);
    // One bad path keeps the whole scene from loading, so not even the traffic object exists.
    EXPECT_EQ(SceneManager::FindPath("Traffic"), nullptr);
    EXPECT_TRUE(Log::RecentContains("names no object \"Markers/Nowhere\"")) << "scene load should name the path";
}

}  // namespace
}  // namespace bw::testing
