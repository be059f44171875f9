// A whole bridge built by the scripted player: the game binary builds Park Bridge from a fresh
// store to the end within the tuned time, and a run stopped half-way comes back exactly as it
// was left, with the workers at work at once.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "game/auto_player.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/run_app.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

using bw::testing::RunApp;
using bw::testing::RunDrawingApp;

class Autoplay : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("bw-autoplay-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        RegisterGameComponents();
    }
    void TearDown() override { fs::remove_all(dataDir); }

    EngineOptions Options() const {
        EngineOptions options;
        options.mode = EngineMode::Headless;
        options.seed = 11;
        options.dataDirectory = dataDir;
        options.sceneList = fs::path(BW_SOURCE_DIR) / "scenes" / "scene_list.json";
        options.startScene = 1;
        return options;
    }

    fs::path dataDir;
};

// One bridge's summary line: "autoplay: Park Bridge built in 00:39:10 of game time (2351 s),
// 62 purchases, ..., longest wait with nothing to buy 157 s (until 00:31:59); offers: 25 seen,
// 21 taken (21 by ads, 0 with diamonds), 3 missed; 21 ads closed".
struct BridgeSummary {
    int seconds = -1;
    int purchases = -1;
    int longestWait = -1;
    int offersSeen = -1;
    int offersTaken = -1;
    int offersByAds = -1;
    int offersMissed = -1;
    int adsClosed = -1;
};

BridgeSummary ReadSummary(const std::string& output, const std::string& bridge) {
    BridgeSummary summary;
    const std::string lead = "autoplay: " + bridge + " built in ";
    const size_t at = output.find(lead);
    if (at == std::string::npos) return summary;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    std::sscanf(line.c_str() + lead.size(), "%*d:%*d:%*d of game time (%d s), %d purchases", &summary.seconds,
                &summary.purchases);
    const char* waitLead = "longest wait with nothing to buy ";
    const size_t waitAt = line.find(waitLead);
    if (waitAt != std::string::npos) summary.longestWait = std::atoi(line.c_str() + waitAt + std::strlen(waitLead));
    const size_t offersAt = line.find("offers: ");
    if (offersAt != std::string::npos) {
        std::sscanf(line.c_str() + offersAt, "offers: %d seen, %d taken (%d by ads, %*d with diamonds), %d missed; %d ads",
                    &summary.offersSeen, &summary.offersTaken, &summary.offersByAds, &summary.offersMissed,
                    &summary.adsClosed);
    }
    return summary;
}

// The economy is tuned for a player who takes no offer: the offers' gains come on top.
TEST_F(Autoplay, TheScriptedPlayerBuildsParkBridgeFromAFreshStoreWithinTheTunedTime) {
    const auto run =
        RunApp("--headless --autoplay --autoplay-offers never --seed 3 --seconds 7200 --data-dir " + dataDir.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);

    const BridgeSummary park = ReadSummary(run.output, "Park Bridge");
    ASSERT_GT(park.seconds, 0) << run.output.substr(0, 2000);
    EXPECT_GE(park.seconds, 30 * 60);
    EXPECT_LE(park.seconds, 60 * 60);
    EXPECT_GT(park.purchases, 20);
    EXPECT_LE(park.longestWait, 180);
    // The progress line: percentage, balance, game time.
    EXPECT_NE(run.output.find("% balance "), std::string::npos);
    EXPECT_NE(run.output.find(" game time 00:30:00 purchases "), std::string::npos);
}

// Following the hand: the six presses it points at (each team's tab, then its worker), then the
// usual greedy play to the end of the bridge.
TEST_F(Autoplay, FollowingTheTutorialsHandPressesItsSixTargetsAndStillBuildsTheBridge) {
    const auto run = RunApp("--headless --autoplay --autoplay-tutorial --seed 3 --seconds 7200 --data-dir " +
                            dataDir.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("autoplay: 6 presses where the tutorial's hand pointed"), std::string::npos);
    const BridgeSummary park = ReadSummary(run.output, "Park Bridge");
    EXPECT_GT(park.seconds, 0);
    EXPECT_LE(park.seconds, 60 * 60);
}

// The tuning targets of the economy: each bridge takes 1.5 to 2.5 times the one before, and a
// greedy player never goes more than three minutes without something to buy.
TEST_F(Autoplay, EachLaterBridgeTakesOneAndAHalfToTwoAndAHalfTimesTheOneBefore) {
    const auto run = RunApp("--headless --autoplay --autoplay-offers never --autoplay-bridges 3 --seed 1 --data-dir " +
                            dataDir.string());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);

    const char* bridges[] = {"Park Bridge", "M_Bridge", "Harbour Bridge"};
    BridgeSummary previous;
    for (const char* bridge : bridges) {
        SCOPED_TRACE(bridge);
        const BridgeSummary summary = ReadSummary(run.output, bridge);
        ASSERT_GT(summary.seconds, 0);
        EXPECT_LE(summary.longestWait, 180);
        if (previous.seconds > 0) {
            const double ratio = static_cast<double>(summary.seconds) / previous.seconds;
            EXPECT_GE(ratio, 1.5);
            EXPECT_LE(ratio, 2.5);
        }
        previous = summary;
    }
}

// Taking every offer by its ad (the house ads load and fill by the shipped settings) builds
// the bridge much faster than taking none; nearly every offer is taken, and the interstitials
// are closed either way.
TEST_F(Autoplay, TakingTheOffersByTheirAdsBuildsParkBridgeFasterThanTakingNone) {
    const auto watched = RunApp("--headless --autoplay --autoplay-offers watch --seed 3 --seconds 7200 --data-dir " +
                                (dataDir / "watch").string());
    const auto never = RunApp("--headless --autoplay --autoplay-offers never --seed 3 --seconds 7200 --data-dir " +
                              (dataDir / "never").string());
    ASSERT_EQ(watched.status, 0) << watched.output.substr(watched.output.size() > 4000 ? watched.output.size() - 4000 : 0);
    ASSERT_EQ(never.status, 0);
    const BridgeSummary withOffers = ReadSummary(watched.output, "Park Bridge");
    const BridgeSummary without = ReadSummary(never.output, "Park Bridge");
    ASSERT_GT(withOffers.seconds, 0);
    ASSERT_GT(without.seconds, 0);
    EXPECT_LT(withOffers.seconds * 2, without.seconds);

    EXPECT_GT(withOffers.offersSeen, 5);
    EXPECT_EQ(withOffers.offersTaken, withOffers.offersByAds);
    EXPECT_GE(withOffers.offersTaken * 5, withOffers.offersSeen * 4) << "four offers in five at least are taken";
    // The rest are still on screen when the bridge is done.
    EXPECT_GE(withOffers.offersSeen, withOffers.offersTaken + withOffers.offersMissed);
    EXPECT_LE(withOffers.offersSeen, withOffers.offersTaken + withOffers.offersMissed + 5);
    EXPECT_GE(withOffers.adsClosed, withOffers.offersByAds) << "every watched ad was closed by its close control";

    EXPECT_GT(without.offersSeen, 0);
    EXPECT_EQ(without.offersTaken, 0);
    EXPECT_GT(without.adsClosed, 10) << "interstitials come about once a minute and are closed";
    // The house ads' defaults were written where a tester edits them.
    EXPECT_TRUE(fs::exists(dataDir / "watch" / "house_ads.json"));
}

// How far the building fronts run ahead of the rows behind them: the girder rows that have a
// finished girder past the first incomplete girder row, and the concrete segments finished over
// an unfinished girder.
struct FrontSpread {
    int girderRowsAhead = 0;
    int concreteOverOpenGirder = 0;

    static FrontSpread Measure(const BridgeSegmentManager& segments) {
        FrontSpread spread;
        const auto& girders = segments.segmentTypes[0].segments;
        const auto& concrete = segments.segmentTypes[1].segments;
        int firstIncomplete = segments.bridgeLength;
        int lastWithGirder = -1;
        for (int z = 0; z < segments.bridgeLength; ++z) {
            for (int x = 0; x < segments.bridgeWidth; ++x) {
                if (girders[x][z].segmentDone) {
                    lastWithGirder = z;
                } else {
                    firstIncomplete = std::min(firstIncomplete, z);
                }
                if (concrete[x][z].segmentDone && !girders[x][z].segmentDone) ++spread.concreteOverOpenGirder;
            }
        }
        spread.girderRowsAhead = std::max(0, lastWithGirder - firstIncomplete);
        return spread;
    }
};

// The scripted player's Park Bridge, in the generated scene: at every frame the girders stand at
// most a few rows past the first incomplete row, and no concrete lies on an unfinished girder;
// so the completion tracker's bars tell the truth: RED reads at least 40 % half-way, and YELLOW
// is at work before 30 % is built.
TEST_F(Autoplay, RowsFillInOrderAndConcreteGoesOnlyOnFinishedGirders) {
    Engine engine(Options());
    std::string error;
    ASSERT_TRUE(engine.Init(&error)) << error;
    GameObject* playerObject = GameObject::Create("AutoPlayer");
    DontDestroyOnLoad(playerObject);
    playerObject->AddComponent<AutoPlayer>()->quitWhenDone = false;

    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    ASSERT_NE(canvas, nullptr);
    int mostRowsAhead = 0;
    float mostRowsAheadAt = 0.0f;
    int firstFault = -1;
    float yellowAt30 = -1.0f;
    float redAt50 = -1.0f;
    for (int frame = 0; frame < 90 * 60 * 60 && !segments->isBridgeDone; ++frame) {
        engine.Frame();
        if (yellowAt30 < 0.0f && segments->currentPercentage >= 30.0f) {
            yellowAt30 = CanvasWidgets::BarValue(canvas->completionSliderYellow);
        }
        if (redAt50 < 0.0f && segments->currentPercentage >= 50.0f) {
            redAt50 = CanvasWidgets::BarValue(canvas->completionSliderRed);
        }
        const FrontSpread spread = FrontSpread::Measure(*segments);
        if (spread.girderRowsAhead > mostRowsAhead) {
            mostRowsAhead = spread.girderRowsAhead;
            mostRowsAheadAt = segments->currentPercentage;
        }
        if (spread.concreteOverOpenGirder > 0 && firstFault < 0) firstFault = frame;
    }
    ASSERT_TRUE(segments->isBridgeDone);
    EXPECT_EQ(firstFault, -1) << "concrete over an unfinished girder from frame " << firstFault;
    EXPECT_LE(mostRowsAhead, 3) << "at " << mostRowsAheadAt << " % built";
    EXPECT_GT(yellowAt30, 0.0f) << "the YELLOW bar at 30 % built";
    EXPECT_GE(redAt50, 0.4f) << "the RED bar at 50 % built";
    engine.Shutdown();
}

// The same seed builds the same game whether its frames are drawn or not: every progress line
// and the summary of a headless run and of an offscreen one match.
TEST_F(Autoplay, OneSeedBuildsTheSameBridgeHeadlessAndOffscreen) {
    const auto autoplayLines = [](const std::string& output) {
        std::vector<std::string> lines;
        for (size_t at = output.find("autoplay: "); at != std::string::npos; at = output.find("autoplay: ", at + 1)) {
            lines.push_back(output.substr(at, output.find('\n', at) - at));
        }
        return lines;
    };
    const fs::path headlessDir = dataDir / "headless";
    const fs::path offscreenDir = dataDir / "offscreen";
    fs::create_directories(offscreenDir);
    const auto headless = RunApp("--headless --autoplay --seed 5 --data-dir " + headlessDir.string());
    const auto offscreen = RunDrawingApp("--autoplay --seed 5 --screenshot " + (offscreenDir / "end.png").string() +
                                  " --at 7200 --data-dir " + offscreenDir.string());
    ASSERT_EQ(headless.status, 0) << headless.output.substr(0, 2000);
    ASSERT_EQ(offscreen.status, 0) << offscreen.output.substr(0, 2000);

    const std::vector<std::string> drawnNot = autoplayLines(headless.output);
    const std::vector<std::string> drawn = autoplayLines(offscreen.output);
    const int seconds = ReadSummary(headless.output, "Park Bridge").seconds;
    ASSERT_GT(seconds, 0);
    // A progress line every game minute, the summary, and the offers the player took between.
    EXPECT_GE(drawnNot.size(), static_cast<size_t>(seconds / 60));
    EXPECT_GT(ReadSummary(headless.output, "Park Bridge").offersTaken, 0);
    EXPECT_EQ(drawn, drawnNot);
}

// A frame at a high time scale lasts longer than a build cycle; the loop runs it as short steps,
// so the bridge takes about the same game time however many frames carry it. (A player who
// takes offers reacts a frame later at a higher speed, which moves every later random draw:
// the comparison is made without offers.)
TEST_F(Autoplay, ParkBridgeTakesAboutTheSameGameTimeAtEverySpeed) {
    const int speeds[] = {1, 10, 62, 200, 1000};
    int reference = -1;
    for (const int speed : speeds) {
        SCOPED_TRACE(::testing::Message() << "--speed " << speed);
        fs::remove_all(dataDir);
        const auto run = RunApp("--headless --autoplay --autoplay-offers never --seed 1 --seconds 7200 --speed " +
                                std::to_string(speed) + " --data-dir " + dataDir.string());
        ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
        const BridgeSummary park = ReadSummary(run.output, "Park Bridge");
        ASSERT_GT(park.seconds, 0) << "not built in two hours of game time";
        if (reference < 0) {
            reference = park.seconds;
        }
        EXPECT_NEAR(park.seconds, reference, 0.05 * reference);
    }
}

// What a restart must bring back.
struct BridgeSnapshot {
    std::vector<float> sizes;  // every girder, then every concrete segment
    std::vector<bool> done;
    float asphaltSize = 0.0f;
    glm::vec3 concreteMachine{0.0f};
    glm::vec3 asphaltMachine{0.0f};
    bool concreteMachineShown = false;
    bool asphaltMachineShown = false;

    static BridgeSnapshot Take() {
        BridgeSnapshot snapshot;
        const BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
        for (const SegmentType& type : segments.segmentTypes) {
            for (const auto& lane : type.segments) {
                for (const SegmentData& cell : lane) {
                    snapshot.sizes.push_back(cell.segmentSize);
                    snapshot.done.push_back(cell.segmentDone);
                }
            }
        }
        snapshot.asphaltSize = segments.asphaltSize;
        const BridgeMachinesManager& machines = *BridgeMachinesManager::instance;
        snapshot.concreteMachine = machines.ConcreteMachine()->Position();
        snapshot.asphaltMachine = machines.AsphaltMachine()->Position();
        snapshot.concreteMachineShown = machines.ConcreteMachine()->activeSelf();
        snapshot.asphaltMachineShown = machines.AsphaltMachine()->activeSelf();
        return snapshot;
    }
};

TEST_F(Autoplay, ARestartHalfWayRestoresTheBridgeExactlyAndTheWorkersAreAtWorkAtOnce) {
    BridgeSnapshot before;
    int workerLevels[3] = {0, 0, 0};
    {
        Engine engine(Options());
        std::string error;
        ASSERT_TRUE(engine.Init(&error)) << error;
        GameObject* playerObject = GameObject::Create("AutoPlayer");
        DontDestroyOnLoad(playerObject);
        playerObject->AddComponent<AutoPlayer>()->quitWhenDone = false;

        // Half-way: every team at work, the asphalt a few rows along.
        const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
        for (int frame = 0; frame < 60 * 60 * 60 && (segments->currentPercentage < 40.0f || segments->asphaltSize < 3.0f);
             ++frame) {
            engine.Frame();
        }
        ASSERT_GE(segments->asphaltSize, 3.0f);
        ASSERT_LT(segments->currentPercentage, 90.0f);
        before = BridgeSnapshot::Take();
        const BridgeGameManager& game = *BridgeGameManager::instance;
        workerLevels[0] = game.workerLevelWorkerNumberRed;
        workerLevels[1] = game.workerLevelWorkerNumberBlue;
        workerLevels[2] = game.workerLevelWorkerNumberYellow;
        engine.Shutdown();
    }

    Engine engine(Options());
    std::string error;
    ASSERT_TRUE(engine.Init(&error)) << error;
    engine.Frame();  // the first frame restores
    const BridgeSnapshot after = BridgeSnapshot::Take();
    EXPECT_EQ(after.sizes, before.sizes);
    EXPECT_EQ(after.done, before.done);
    EXPECT_EQ(after.asphaltSize, before.asphaltSize);
    EXPECT_EQ(after.concreteMachine, before.concreteMachine);
    EXPECT_EQ(after.asphaltMachine, before.asphaltMachine);
    EXPECT_EQ(after.concreteMachineShown, before.concreteMachineShown);
    EXPECT_EQ(after.asphaltMachineShown, before.asphaltMachineShown);

    // The saved team sizes arrive one a second; each worker appears at work, not on its paths.
    const int most = std::max({workerLevels[0], workerLevels[1], workerLevels[2]});
    for (int frame = 0; frame < (most + 1) * 60; ++frame) engine.Frame();
    int counts[3] = {0, 0, 0};
    for (const BridgeWorkersController* worker : BridgeWorkersManager::instance->workers) {
        ++counts[static_cast<int>(worker->workerColor)];
        SCOPED_TRACE(WorkerColorName(worker->workerColor));
        EXPECT_TRUE(worker->isTeleported);
        EXPECT_NE(worker->workerState, WorkerState::Spawned);
        EXPECT_NE(worker->workerState, WorkerState::WalkToSegment);
    }
    // A team whose area is already done spawns nobody.
    const BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    const bool done[] = {segments.areaDoneFlagRed, segments.areaDoneFlagBlue, segments.areaDoneFlagYellow};
    ASSERT_FALSE(done[2]);
    for (int team = 0; team < 3; ++team) EXPECT_EQ(counts[team], done[team] ? 0 : workerLevels[team]) << team;
    EXPECT_GT(counts[1] + counts[2], 0);
    engine.Shutdown();
}

}  // namespace
}  // namespace bw
