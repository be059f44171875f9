// The three bridge scenes as the game runs them: each loads from the real scene list into a
// headless engine, wires its managers, survives a few hundred frames and hands over to the
// next bridge. The components that later subsystems fill in are exercised in these scenes.

#include <algorithm>
#include <ostream>
#include <string>

#include <gmock/gmock.h>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {
namespace {

// Runs the real bridge scenes in a headless engine and checks what the player would see: wiring,
// balances, labels, worker speeds and the step to the next bridge. Each test calls Start, which
// builds the engine at a scene, then advances it with Frames or calls a manager directly, and
// reads the results through the managers' static instance pointers. Those pointers belong to the
// running scene, so the tests read them again after a bridge change. Where a test writes a value
// and checks it without running a frame, the result comes from the direct call alone.
constexpr int kBridgeCount = 3;

// One row of the scene table. The name serves both as the scene's name and as the bridge's save
// key, and the last bridge names itself as the next one, so 3 is followed by 3.
struct BridgeCase {
    int sceneIndex;
    const char* bridgeName;
    int nextSceneIndex;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BridgeCase; without it a failing case would be printed as raw bytes.
void PrintTo(const BridgeCase& bridge, std::ostream* out) {
    *out << "scene " << bridge.sceneIndex << " \"" << bridge.bridgeName << "\"";
}

class BridgeScene : public ::testing::Test {
protected:
    void TearDown() override {
        // The engine is null when a test never called Start. It is assigned before Init, so a
        // failed Init is followed by Shutdown as well.
        if (engine) {
            engine->Shutdown();  // also unloads every scene, the persistent objects included
        }
    }

    // A headless engine with an in-memory store, started at the scene.
    void Start(int sceneIndex) {
        // Runs once per test and so many times in one process; the registration has to accept
        // being repeated.
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, sceneIndex, 7));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        // Drops what Init logged, so LoggedAnError judges only the lines written from here on.
        Log::ClearRecent();
    }

    // Each frame advances the clock by the fixed headless step of 1/60 s, whatever the machine's
    // speed: 30 frames are half a second, 600 are ten.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine->Frame();
        }
    }

    static bool LoggedAnError() {
        const auto& lines = Log::Recent();
        return std::any_of(lines.begin(), lines.end(), [](const LogLine& line) { return line.level == LogLevel::Error; });
    }

    // Owned by the fixture and null until Start; a new test gets a new fixture and with it a new
    // engine.
    std::unique_ptr<Engine> engine;
};

// Adds the parameter in a class of its own, so the plain TEST_F cases on BridgeScene need no
// BridgeCase.
class EveryBridgeScene : public BridgeScene, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(EveryBridgeScene, LoadsWiredAndRunsHundredsOfFrames) {
    const BridgeCase bridge = GetParam();
    Start(bridge.sceneIndex);
    Frames(600);  // ten seconds at the fixed headless frame

    EXPECT_EQ(SceneManager::ActiveScene()->Name(), bridge.bridgeName);
    // Summing 600 float steps does not land exactly on 10; the tolerance of 0.05 s is three frames
    // wide.
    EXPECT_NEAR(Time::time, 10.0f, 0.05f);
    // Several of these pointers are dereferenced further down, so a missing manager ends the test
    // here instead of crashing it.
    ASSERT_NE(BridgeGameManager::instance, nullptr);
    ASSERT_NE(BridgeDataManager::instance, nullptr) << "the economy template is copied into the scene";
    EXPECT_EQ(SceneManager::FindObjectsOfType<BridgeDataManager>().size(), 1u);
    ASSERT_NE(BridgeSegmentManager::instance, nullptr);
    ASSERT_NE(BridgeWorkersManager::instance, nullptr);
    ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    ASSERT_NE(BridgeTutorialManager::instance, nullptr);

    const BridgeGameManager& game = *BridgeGameManager::instance;
    EXPECT_EQ(game.bridgeName, bridge.bridgeName);
    EXPECT_EQ(game.levelIndex, bridge.sceneIndex);
    EXPECT_EQ(game.nextBridgeSceneIndex, bridge.nextSceneIndex);
    EXPECT_TRUE(game.stateLoaded);
    EXPECT_EQ(BridgeCanvasMain::instance->cashCurrentText, game.currency.GetString()) << "the HUD follows the balance";
    EXPECT_GT(BridgeDataManager::instance->GetMoneyPerSegmentReward(), BigNumber(0)) << "every bridge pays for segments";
    EXPECT_EQ(BridgeCanvasMain::instance->locationItems.size(), static_cast<size_t>(kBridgeCount));
    // The message is evaluated only on failure, when at least one line has been logged, so back()
    // has an element to return. It shows the latest line, which need not be the error itself.
    EXPECT_FALSE(LoggedAnError()) << Log::Recent().back().text;
}

// The generator replaces the default suffixes 0 to 2 with Scene1 to Scene3, matching the scene
// index. GoogleTest accepts only letters, digits and underscores there, which rules out the bridge
// names with their spaces.
INSTANTIATE_TEST_SUITE_P(Bridges, EveryBridgeScene,
                         ::testing::Values(BridgeCase{1, "Park Bridge", 2}, BridgeCase{2, "M_Bridge", 3},
                                           BridgeCase{3, "Harbour Bridge", 3}),
                         [](const auto& info) { return "Scene" + std::to_string(info.param.sceneIndex); });

TEST_F(BridgeScene, EveryBridgeAfterTheFirstGivesOneFreeRedWorker) {
    Start(1);
    // Half a second is well past the 0.2 s at which a free worker would come, so the zeros below
    // mean that the first bridge gives none, not that it is still due.
    Frames(30);
    EXPECT_EQ(BridgeGameManager::instance->workerLevelWorkerNumberRed, 0);
    EXPECT_EQ(BridgeWorkersManager::instance->WorkerCount(WorkerColor::RED), 0);

    BridgeGameManager::instance->GoToNextBridge();
    Frames(30);  // the scene changes at the end of the frame; the free worker comes 0.2 s in
    // Stops here if the bridge did not change; otherwise the checks below would read the first
    // bridge's managers.
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(BridgeGameManager::instance->bridgeName, "M_Bridge");
    EXPECT_EQ(BridgeGameManager::instance->workerLevelWorkerNumberRed, 1);
    EXPECT_EQ(BridgeWorkersManager::instance->WorkerCount(WorkerColor::RED), 1);
}

TEST_F(BridgeScene, EconomyTablesCoverEveryBridgeOfTheSceneList) {
    Start(1);
    const BridgeDataManager& data = *BridgeDataManager::instance;
    // With scenes 0 to 3 this is 3, so the player level table needs at least 4 entries and the
    // other per-bridge tables at least 3.
    const size_t bridges = SceneManager::SceneList().size() - 1;  // scene 0 is not a bridge
    EXPECT_GE(data.playerLevelPerGameLevel.size(), bridges + 1) << "a level up reads one entry past its bridge";
    EXPECT_GE(data.levelUpRewardMultiplierDiggedCubeReward.size(), bridges);
    EXPECT_GE(data.teamTimersPerGameLevel.size(), bridges);
    EXPECT_GE(data.costMultipliersPerLevel.size(), bridges);
    EXPECT_GE(data.rewardMultipliersPerLevel.size(), bridges);
    EXPECT_GE(data.passiveIncomeRewardsValues.size(), BridgeCanvasMain::instance->locationItems.size())
        << "every location of the picker pays passive income";
}

TEST_F(BridgeScene, DiamondLabelShowsUnlimitedAboveTenMillion) {
    Start(1);
    struct Case {
        int diamonds;
        const char* shown;
    };
    // The limit is exclusive: 10,000,000 still shows as a number and 10,000,001 is the first value
    // shown as unlimited.
    for (const Case& c : {Case{0, "0"}, Case{10000000, "10000000"}, Case{10000001, "∞"}, Case{214748364, "∞"}}) {
        BridgeGameManager::instance->diamonds = c.diamonds;
        BridgeCanvasMain::instance->UpdateDiamonds();
        EXPECT_EQ(BridgeCanvasMain::instance->diamondsCurrentText, c.shown) << c.diamonds;
    }
}

TEST_F(BridgeScene, LocationsCountAsCompletedFromTheirSavedPercentage) {
    Start(1);
    // The running bridge saves its own percentage as frames pass, so no frame may run between
    // these writes and CheckLocations, or the 99.9 could be overwritten. Nothing is written for
    // location 2, which must count as unfinished.
    BridgeSaveLoadManager::SaveFloat(
        BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::PROGRESS_PERCENTAGE, "M_Bridge"), 100.0f);
    BridgeSaveLoadManager::SaveFloat(
        BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::PROGRESS_PERCENTAGE, "Park Bridge"), 99.9f);

    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    canvas.CheckLocations(false);
    EXPECT_FALSE(canvas.IsLocationCompleted(0)) << "99.9 % is not finished";
    EXPECT_TRUE(canvas.IsLocationCompleted(1));
    EXPECT_FALSE(canvas.IsLocationCompleted(2));
    EXPECT_FALSE(canvas.IsLocationCompleted(3)) << "past the list";
}

// The list names each bridge as the player reads it ("M Bridge", not the key "M_Bridge"), and
// the running bridge is known by its key: it offers no way to itself.
TEST_F(BridgeScene, TheLocationListNamesTheBridgesForThePlayerAndKnowsTheRunningOne) {
    Start(2);
    BridgeSaveLoadManager::SaveFloat(
        BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::PROGRESS_PERCENTAGE, "Park Bridge"), 100.0f);
    Frames(2);
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    canvas.CheckLocations(false);
    ASSERT_EQ(canvas.locationItems.size(), 3u);
    const char* names[] = {"Park Bridge", "M Bridge", "Harbour Bridge"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(canvas.locationItems[i].locationName->GetComponent<UiText>()->text, names[i]);
    }
    // List positions start at 0 and the bridge scenes at 1, so scene 2 is item 1.
    EXPECT_FALSE(canvas.locationItems[1].upgradeButton->activeSelf()) << "M_Bridge is the running bridge";
}

TEST_F(BridgeScene, AFinishedLocationPaysPassiveIncomeEverySecond) {
    // The running bridge keeps saving its own percentage, so the finished location is another.
    Start(1);
    BridgeSaveLoadManager::SaveFloat(
        BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::PROGRESS_PERCENTAGE, "M_Bridge"), 100.0f);
    // Copies of the balance and the rate, taken before any payment. Index 1 is M_Bridge, the
    // location finished above.
    const BigNumber start = BridgeGameManager::instance->currency;
    const BigNumber perSecond = BridgeDataManager::instance->passiveIncomeReward.at(1);
    // With a rate of zero the comparison below would hold even if nothing were ever paid.
    ASSERT_GT(perSecond, BigNumber(0));

    Frames(600);  // ten seconds: nine or ten payments, as the frames fall against the second
    const BigNumber earned = BridgeGameManager::instance->currency - start;
    BigNumber nine;
    for (int i = 0; i < 9; ++i) {
        nine = nine + perSecond;
    }
    // The comparison is exact, so income from any other source during the ten seconds would fail
    // it too.
    EXPECT_TRUE(earned == nine || earned == nine + perSecond) << earned.GetStringFull();
    EXPECT_TRUE(BridgeCanvasMain::instance->IsLocationCompleted(1));
    EXPECT_FALSE(BridgeCanvasMain::instance->IsLocationCompleted(0));
}

TEST_F(BridgeScene, OfflinePopupCreditsItsAmountAndTheFinanceManagerAddsHalf) {
    Start(1);
    Frames(2);
    BridgeGameManager& game = *BridgeGameManager::instance;
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    const BigNumber before = game.currency;

    // 2,000 scales by 1.5 exactly (each base-1000 group is scaled on its own).
    canvas.OnUnpause(BigNumber(2000));
    EXPECT_TRUE(canvas.offlinePanel->activeSelf());
    // Opening the panel credits the 2,000 at once. The purchase made while it is open then adds
    // only the missing half, 1,000, which brings the total to 3,000 over the starting balance.
    EXPECT_EQ(game.currency, before + BigNumber(2000));

    canvas.UpdateOpenPanelsAfterFinanceManagerPurchase();
    EXPECT_EQ(game.currency, before + BigNumber(3000));
    EXPECT_EQ(canvas.unpausedScreenAmount, BigNumber(2000)) << "a later triple reward still pays 3 x 2,000";
}

TEST_F(BridgeScene, TapMarkerRemovesItsCopyAfterAboutOneSecond) {
    Start(1);
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    GameObject* marker = Instantiate(*canvas.clickFeedbackTemplate, canvas.gameObject());
    ASSERT_NE(marker, nullptr);
    // Counted with the marker already attached, so its removal shows as one child fewer.
    const size_t children = canvas.gameObject()->ChildCount();

    // At 60 frames a second a life of about 1.11 s ends during frame 67: the marker is still there
    // after 60 frames and gone after 70.
    Frames(60);  // 1.0 s: 0.9 of its life
    EXPECT_EQ(canvas.gameObject()->ChildCount(), children);
    Frames(10);  // past 1.11 s
    EXPECT_EQ(canvas.gameObject()->ChildCount(), children - 1);
    EXPECT_NE(BridgeCanvasMain::instance, nullptr) << "only the marker goes";
}

TEST_F(BridgeScene, WorkersManagerHandsEachTeamItsSpeedFactor) {
    Start(1);
    Frames(2);
    BridgeGameManager& game = *BridgeGameManager::instance;
    BridgeWorkersManager& workers = *BridgeWorkersManager::instance;
    struct Case {
        const char* what;
        float redMod;
        bool constructionManager;
        float doubleSpeed;
        float quadrupleSpeed;
        float multiplier;
        float expectedRed;
        float expectedBlue;
    };
    // The expected factors fit (1 + red bonus + 0.5 for the manager) x 2 for a boost x the
    // multiplier. In the last row red gets (1 + 0.5 + 0.5) x 2 x 1.8 = 7.2, while blue goes
    // without the red bonus and gets 1.5 x 2 x 1.8 = 5.4.
    const Case cases[] = {
        {"plain", 0.0f, false, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {"tap speed-up", 0.0f, false, 0.0f, 0.0f, 1.8f, 1.8f, 1.8f},
        {"construction manager and double boost", 0.0f, true, 10.0f, 0.0f, 1.0f, 3.0f, 3.0f},
        {"the quadruple boost doubles like the double one", 0.0f, false, 0.0f, 10.0f, 1.0f, 2.0f, 2.0f},
        {"red bonus, manager and double boost", 0.5f, true, 10.0f, 0.0f, 1.8f, 4.0f * 1.8f, 3.0f * 1.8f},
    };
    for (const Case& c : cases) {
        // Every row writes all four inputs, so nothing carries over from the row before, and
        // SetupSpeeds has to come after them. No frame runs in between, so the boost timers keep
        // the values set here.
        game.redTeamSpeedMod = c.redMod;
        game.constructionManagerActive = c.constructionManager;
        game.workerSpeedDoubleTimer = c.doubleSpeed;
        game.workerSpeedQuadrupleTimer = c.quadrupleSpeed;
        workers.SetupSpeeds(c.multiplier);
        EXPECT_FLOAT_EQ(workers.TeamSpeedFactor(WorkerColor::RED), c.expectedRed) << c.what;
        EXPECT_FLOAT_EQ(workers.TeamSpeedFactor(WorkerColor::BLUE), c.expectedBlue) << c.what;
    }
}

TEST_F(BridgeScene, AdManagerSurvivesBridgeChangesAndStaysSingle) {
    Start(1);
    AdManager* first = AdManager::instance;
    ASSERT_NE(first, nullptr) << "every bridge scene holds an ad manager";
    HouseAdNetwork* network = HouseAdNetwork::instance;
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(AdNetwork::Current(), network);

    GameObject* again = GameObject::Create("Ads again");
    // The check follows without a frame in between, so the newcomer must not take over the
    // instance pointer even for a moment.
    again->AddComponent<AdManager>();
    EXPECT_EQ(AdManager::instance, first) << "a second ad manager removes itself";

    BridgeGameManager::instance->GoToNextBridge();
    // The scene changes at the end of the first frame; the others give the new scene's duplicate
    // time to go before the objects are counted.
    Frames(3);
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(AdManager::instance, first) << "the next bridge's own ad manager removes itself";
    EXPECT_EQ(SceneManager::FindObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(SceneManager::FindObjectsOfType<HouseAdNetwork>().size(), 1u);
    EXPECT_EQ(AdNetwork::Current(), network);
}

}  // namespace
}  // namespace bw
