// The controls around the game, played by pointer presses on the real Park Bridge with its
// real store on disk: the settings switches, the rating prompt and its review dialog, the
// maker's links, the cheat control and the debug panel, the location list's bridge changes,
// and the event log the game writes while it is played.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/debug/debug_console.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/sqlite_preference_store.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/desktop_review_dialog.h"
#include "services/adapters/event_log.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Keys = BridgeSaveLoadManager;

class PlayerControls : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        StartGame(1);
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
        BridgeGameManager::cheatsForced = false;
        Input::Reset();
    }

    // The game on disk in this test's data directory, as a player starts it.
    void StartGame(int scene) {
        // No interstitial covers the controls under test.
        std::ofstream(data.Path() / "house_ads.json") << R"({"interstitial": {"fillRate": 0}})";
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, scene, 3);
        options.memoryStore = false;
        options.dataDirectory = data.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        Step();
        ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    }

    void Restart(int scene = 1) {
        engine->Shutdown();
        engine.reset();
        StartGame(scene);
    }

    // One frame, with this frame's pointer events fed after the last frame's were cleared.
    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }

    void Play(float seconds) {
        const double end = Time::timeAsDouble + seconds;
        while (Time::timeAsDouble < end) Step();
    }

    // Presses and releases the pointer at the centre of a button as the screen shows it;
    // false when it is hidden, refuses presses or something else is on top of it there.
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }
    bool Click(const char* path) { return Click(SceneManager::FindPath(path)); }

    static bool Shown(const char* path) {
        const GameObject* object = SceneManager::FindPath(path);
        return object && object->activeInHierarchy();
    }

    // What the store on disk holds now, read by a second store as the next start would.
    int StoredInt(const char* key) const {
        SqlitePreferenceStore disk(data.Path());
        return disk.GetInt(std::string(Keys::PREFIX) + key, -1);
    }

    // Every team's area done, as when the last team finishes the bridge.
    void FinishBridge() {
        BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
        segments.areaDoneFlagRed = segments.areaDoneFlagBlue = segments.areaDoneFlagYellow = true;
        for (int frame = 0; frame < 5; ++frame) Step();
    }

    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }

    testing::TempDirectory data{"bw-player-controls"};
    std::unique_ptr<Engine> engine;
};

// ---- Settings ----

TEST_F(PlayerControls, EachSwitchShowsItsOffMarkIsOnDiskAtOnceAndComesBackAfterARestart) {
    struct Switch {
        const char* button;
        const char* key;
        bool BridgeGameManager::*setting;
    };
    const Switch switches[] = {
        {"Canvas/SettingsPanel/Panel/MusicSwitch", Keys::SETTINGS_MUSIC, &BridgeGameManager::musicActive},
        {"Canvas/SettingsPanel/Panel/SoundSwitch", Keys::SETTINGS_SOUND, &BridgeGameManager::soundsActive},
        {"Canvas/SettingsPanel/Panel/VibrationSwitch", Keys::SETTINGS_VIBRATION, &BridgeGameManager::vibrationActive},
        {"Canvas/SettingsPanel/Panel/AnalyticsSwitch", Keys::SETTINGS_ANALYTICS, &BridgeGameManager::analyticsActive},
    };
    auto mark = [](const Switch& s) { return SceneManager::FindPath(std::string(s.button) + "/Icon/OffMark"); };

    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    ASSERT_TRUE(canvas().settingsPanel->activeInHierarchy());
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.key);
        EXPECT_FALSE(mark(s)->activeSelf());
        ASSERT_TRUE(Click(s.button));
        EXPECT_FALSE(game().*s.setting);
        EXPECT_TRUE(mark(s)->activeSelf());
        EXPECT_EQ(StoredInt(s.key), 0) << "flushed with the press";
    }
    // Music back on; the others stay off.
    ASSERT_TRUE(Click(switches[0].button));
    EXPECT_EQ(StoredInt(Keys::SETTINGS_MUSIC), 1);
    EXPECT_FALSE(mark(switches[0])->activeSelf());
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/CloseButton"));
    EXPECT_FALSE(canvas().settingsPanel->activeInHierarchy());

    Restart();
    EXPECT_TRUE(game().musicActive);
    EXPECT_FALSE(game().soundsActive);
    EXPECT_FALSE(game().vibrationActive);
    EXPECT_FALSE(game().analyticsActive);
    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    Step();
    EXPECT_FALSE(mark(switches[0])->activeSelf());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(mark(switches[i])->activeSelf()) << switches[i].key;
}

TEST_F(PlayerControls, TheLinksOpenTheConfiguredAddressesThroughThePlatform) {
    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    const std::pair<const char*, const char*> links[] = {
        {"Canvas/SettingsPanel/Panel/FeedbackButton", "open url: mailto:feedback@bridgewright.example?subject="},
        {"Canvas/SettingsPanel/Panel/TermsButton", "open url: https://bridgewright.example/terms"},
        {"Canvas/SettingsPanel/Panel/PrivacyButton", "open url: https://bridgewright.example/privacy"},
    };
    for (const auto& [button, line] : links) {
        Log::ClearRecent();
        ASSERT_TRUE(Click(button)) << button;
        EXPECT_TRUE(Log::RecentContains(line)) << button;
    }

    // A maker_links.json in the data directory replaces the shipped addresses; one the
    // platform would refuse is never handed to it.
    std::ofstream(data.Path() / "maker_links.json")
        << R"J({"feedbackMail": "help@example.org", "termsOfUse": "file:///etc/passwd", "privacyPolicy": "https://example.org/p"})J";
    Log::ClearRecent();
    Click(links[1].first);
    EXPECT_TRUE(Log::RecentContains("\"termsOfUse\" is not a usable address"));
    EXPECT_FALSE(Log::RecentContains("open url"));
    Click(links[0].first);
    EXPECT_TRUE(Log::RecentContains("open url: mailto:help@example.org"));
}

// ---- The rating prompt ----

TEST_F(PlayerControls, TheRatingPromptFollowsTheFinishedBridgeAndEveryFourMinutesOfPlayUntilTheRating) {
    const char* question = "Canvas/RateUsPanel/Panel/Question";
    const char* feedback = "Canvas/RateUsPanel/Panel/FeedbackLink";
    const char* exit = "Canvas/RateUsPanel/Panel/CloseButton";
    auto promptShown = [] { return Shown("Canvas/RateUsPanel"); };
    auto declineAndClose = [&] {
        ASSERT_TRUE(Click("Canvas/RateUsPanel/Panel/Question/NotNowButton"));
        EXPECT_FALSE(Shown(question));
        EXPECT_TRUE(Shown(feedback));
        ASSERT_TRUE(Click(exit));
        EXPECT_FALSE(promptShown());
    };

    Play(300.0f);
    EXPECT_FALSE(promptShown()) << "never before the first finished bridge";

    // The first finished bridge shows it at once, in its question view without a way out.
    FinishBridge();
    ASSERT_TRUE(promptShown());
    EXPECT_TRUE(Shown(question));
    EXPECT_FALSE(Shown(feedback));
    EXPECT_FALSE(Shown(exit));
    EXPECT_EQ(StoredInt(Keys::RATE_US_SEEN_FIRST_TIME), 1);

    // Time with the prompt open does not count.
    Play(300.0f);
    declineAndClose();
    EXPECT_EQ(StoredInt(Keys::RATE_US_COMPLETE), -1) << "declining saves nothing";

    // 100 s of play, 200 s of lunch break, 139 s of play: 239 s counted.
    Play(100.0f);
    canvas().breakTimePanel->SetActive(true);
    Play(200.0f);
    canvas().breakTimePanel->SetActive(false);
    Play(139.0f);
    EXPECT_FALSE(promptShown());
    Play(1.5f);
    ASSERT_TRUE(promptShown()) << "back after 240 s of play";
    EXPECT_TRUE(Shown(question)) << "again in its question view";
    EXPECT_FALSE(Shown(exit));
    declineAndClose();

    // A restart keeps the count going from a full 240 s.
    Restart();
    Play(239.0f);
    EXPECT_FALSE(promptShown());
    Play(1.5f);
    ASSERT_TRUE(promptShown()) << "back after 240 s of play after a restart";

    // Agreeing ends it for good and opens the review dialog.
    ASSERT_TRUE(Click("Canvas/RateUsPanel/Panel/Question/RateButton"));
    EXPECT_FALSE(promptShown());
    EXPECT_EQ(StoredInt(Keys::RATE_US_COMPLETE), 1);
    Step();
    Step();
    ASSERT_TRUE(Shown("Canvas/ReviewDialog")) << "the desktop's review flow";
    EXPECT_FALSE(Click("Canvas/ReviewDialog/Panel/SendButton")) << "nothing to send before a star is chosen";
    ASSERT_TRUE(Click("Canvas/ReviewDialog/Panel/Star4"));
    Log::ClearRecent();
    ASSERT_TRUE(Click("Canvas/ReviewDialog/Panel/SendButton"));
    EXPECT_FALSE(Shown("Canvas/ReviewDialog"));
    EXPECT_TRUE(Log::RecentContains("review: 4 of 5 stars"));

    Play(600.0f);
    EXPECT_FALSE(promptShown());
    Restart();
    FinishBridge();
    Play(600.0f);
    EXPECT_FALSE(promptShown()) << "never again, also after a restart and a finished bridge";
}

// ---- Cheats and the debug panel ----

TEST_F(PlayerControls, WithoutCheatsThereIsNoDebugButtonAndTheCheatControlOpensNothing) {
    EXPECT_FALSE(game().cheatsEnabled) << "the shipped scenes have cheats off";
    EXPECT_FALSE(canvas().debugButton->activeInHierarchy());
    for (int press = 0; press < 5; ++press) canvas().ProcessCheatMenu();
    Step();
    EXPECT_FALSE(canvas().debugPanel->activeInHierarchy());
}

TEST_F(PlayerControls, ThreeQuickPressesOfTheCheatControlOpenTheDebugPanel) {
    BridgeGameManager::cheatsForced = true;  // what --cheats does
    Restart();
    ASSERT_TRUE(game().cheatsEnabled);
    GameObject* button = canvas().debugButton;
    ASSERT_TRUE(button->activeInHierarchy());

    Play(2.0f);
    ASSERT_TRUE(Click(button));
    ASSERT_TRUE(Click(button));
    Play(1.2f);
    ASSERT_TRUE(Click(button));  // more than a second after the last: counting starts again
    ASSERT_TRUE(Click(button));
    EXPECT_FALSE(canvas().debugPanel->activeInHierarchy()) << "two quick presses do nothing";
    ASSERT_TRUE(Click(button));
    EXPECT_TRUE(canvas().debugPanel->activeInHierarchy()) << "the third within a second opens it";
}

TEST_F(PlayerControls, TheDebugPanelsShortcutsAndTheTimeScale) {
    BridgeGameManager::cheatsForced = true;
    Restart();
    auto open = [&] {
        canvas().debugPanel->SetActive(true);
        Step();
    };
    auto label = [] { return SceneManager::Find("DebugTextSpeed")->GetComponent<UiText>()->Text(); };
    open();

    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/SpeedDownButton"));
    EXPECT_EQ(Time::timeScale, 1.0f) << "never below 1";
    EXPECT_EQ(label(), "Speed: x1");
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/SpeedUpButton"));
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/SpeedUpButton"));
    EXPECT_EQ(Time::timeScale, 5.0f);
    EXPECT_EQ(label(), "Speed: x5");
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/SpeedDownButton"));
    EXPECT_EQ(label(), "Speed: x3");

    const int diamonds = game().diamonds;
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/DiamondsButton"));
    EXPECT_EQ(game().diamonds, diamonds + 20);
    EXPECT_EQ(canvas().diamondsCurrentText, std::to_string(diamonds + 20));

    game().currency = BigNumber();
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/MoneyDayButton"));
    EXPECT_EQ(game().currency, BridgeDataManager::instance->GetMoneyPerSegmentReward() * (24.0f * 200.0f));

    const int level = game().playerLevel;
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/LevelUpButton"));
    EXPECT_EQ(game().playerLevel, level + 1);

    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/SpeedEventButton"));
    EXPECT_TRUE(game().doubleSpeedEventButtonActive);
    EXPECT_FALSE(canvas().debugPanel->activeInHierarchy()) << "an event closes the panel";

    open();
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/HideUIButton"));
    EXPECT_FALSE(canvas().debugPanel->activeInHierarchy());
    for (const GameObject* object : canvas().debugHidableUI) EXPECT_FALSE(object->activeSelf()) << object->Path();
    EXPECT_TRUE(canvas().debugButton->activeInHierarchy()) << "the way back stays";
    canvas().DebugToggleUI();
    for (const GameObject* object : canvas().debugHidableUI) EXPECT_TRUE(object->activeSelf()) << object->Path();

    open();
    ASSERT_TRUE(Click("Canvas/DebugPanel/Panel/NextBridgeButton"));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(game().bridgeName, "M_Bridge");
    EXPECT_EQ(Time::timeScale, 3.0f) << "the time scale belongs to the game, not the scene";
}

// ---- The location list ----

TEST_F(PlayerControls, TheLocationListsBuildAndVisitButtonsChangeTheBridge) {
    // Park Bridge finished, M_Bridge not begun, the player on Harbour Bridge.
    Restart(2);
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Park Bridge"), 100.0f);
    Restart(3);
    ASSERT_TRUE(Click("Canvas/LocationButton"));
    Step();
    EXPECT_FALSE(Shown("Canvas/LocationPickerPanel/Panel/MBridge/VisitButton"));
    EXPECT_FALSE(Shown("Canvas/LocationPickerPanel/Panel/HarbourBridge/UpgradeButton")) << "the current bridge";
    ASSERT_TRUE(Click("Canvas/LocationPickerPanel/Panel/MBridge/UpgradeButton")) << "Build of the next bridge";
    Step();
    ASSERT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(game().bridgeName, "M_Bridge");

    ASSERT_TRUE(Click("Canvas/LocationButton"));
    Step();
    ASSERT_TRUE(Click("Canvas/LocationPickerPanel/Panel/ParkBridge/VisitButton")) << "Visit of a finished bridge";
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(game().bridgeName, "Park Bridge");
}

TEST_F(PlayerControls, EveryButtonOfTheSidePanelsAndDialogsDoesSomething) {
    const char* const roots[] = {"Canvas/LocationButton", "Canvas/DecorationButton", "Canvas/SettingsButton",
                                 "Canvas/DebugButton", "Canvas/SettingsPanel", "Canvas/RateUsPanel",
                                 "Canvas/ReviewDialog", "Canvas/DebugPanel", "Canvas/LocationPickerPanel"};
    for (const int scene : {1, 2, 3}) {
        Restart(scene);
        for (const char* root : roots) {
            const GameObject* object = SceneManager::FindPath(root);
            ASSERT_NE(object, nullptr) << root;
            for (const UiButton* button : object->GetComponentsInChildren<UiButton>(true)) {
                EXPECT_FALSE(button->onClick.empty()) << "scene " << scene << ": " << button->gameObject()->Path();
            }
        }
    }
}

// ---- The event log ----

// The game's own events (the outside services' lines, each on its channel, share the file).
std::vector<nlohmann::json> LoggedEvents(const fs::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);) {
        nlohmann::json event = nlohmann::json::parse(line);
        if (!event.contains("channel")) events.push_back(std::move(event));
    }
    return events;
}

TEST_F(PlayerControls, PlayingWritesTheEventLogUnlessThePlayerSwitchesItOff) {
    const fs::path file = data.Path() / "events.jsonl";
    ASSERT_NE(EventLog::instance, nullptr);
    ASSERT_TRUE(Click("Canvas/UpgradesPanel/Tabs/RedTab"));
    std::vector<nlohmann::json> events = LoggedEvents(file);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["name"], "Construction:Park Bridge:Started");
    const nlohmann::json& click = events.back();
    EXPECT_EQ(click["name"], "OnClickUI:Park Bridge:Red_Team_Tab");
    EXPECT_EQ(click["session"], EventLog::instance->session);
    EXPECT_GT(click["game_time"].get<double>(), 0.0);
    EXPECT_TRUE(click["parameters"].empty());
    const std::vector<std::string> live = DebugConsole::SectionLines(EventLog::kConsoleSection);
    ASSERT_FALSE(live.empty());
    EXPECT_THAT(live.front(), ::testing::HasSubstr("Red_Team_Tab")) << "the console shows the newest first";

    // Off in the settings: nothing more reaches the file.
    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/AnalyticsSwitch"));
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/CloseButton"));
    const size_t before = LoggedEvents(file).size();
    // (The BLUE and YELLOW tabs wait for the tutorial on a fresh Park Bridge.)
    ASSERT_TRUE(Click("Canvas/UpgradesPanel/Tabs/GeneralTab"));
    EXPECT_EQ(LoggedEvents(file).size(), before);

    // On again, after a restart too: a new session goes on in the same file.
    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/AnalyticsSwitch"));
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/CloseButton"));
    const std::string firstSession = EventLog::instance->session;
    Restart();
    ASSERT_TRUE(Click("Canvas/UpgradesPanel/Tabs/GeneralTab"));
    events = LoggedEvents(file);
    ASSERT_EQ(events.size(), before + 2) << "the fresh bridge's start and the click";
    EXPECT_EQ(events[before]["name"], "Construction:Park Bridge:Started");
    EXPECT_EQ(events.back()["name"], "OnClickUI:Park Bridge:General_Tab");
    EXPECT_NE(events.back()["session"], firstSession);
}

}  // namespace
}  // namespace bw
