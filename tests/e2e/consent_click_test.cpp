// The tracking question by pointer alone: a first start asks it over the bridge, the answer is
// kept, a refusal keeps every outside service quiet and the house ads non-personalised, the
// settings panel changes the answer later; and no key, identifier or token of the services'
// configuration is ever written to the log or the event log.

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/house_ad_network.h"
#include "services/consent_dialog.h"
#include "services/orvane_internal_behaviour.h"
#include "services/orvane_settings.h"
#include "services/tracking_consent.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Plays the question through a real engine whose store lies on disk. A test calls Start itself,
// and may call Restart to begin again over the same data directory, which is how it sees whether
// an answer was kept.
class ConsentByClicks : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameComponents(); }

    void Start() {
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 5);
        // Has to come before Init, so that start-up finds no ready answer and puts the question to
        // the player.
        TrackingConsent::presetAnswer.reset();  // this player is asked
        // The answer has to outlive the engine for Restart to find it, so the store goes to the
        // data directory instead of memory.
        options.memoryStore = false;
        options.dataDirectory = dataDir.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        Steps(5);
    }
    void Restart() {
        // The old engine is shut down and destroyed before Start builds another. Assigning over it
        // in Start would construct the second engine while the first still existed.
        engine->Shutdown();
        engine.reset();
        Start();
    }
    void TearDown() override {
        // The pointer is null when a test ends before Start has made an engine. The input state is
        // static, so it is reset here to keep a press from reaching the next test.
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) testing::StepFrame(*engine);
    }
    // The path is looked up at each click, so it finds the object of the current engine even after
    // a Restart. The result is false when the button is hidden, refuses the press or is covered.
    bool Click(const char* path) { return testing::ClickButton(*engine, SceneManager::FindPath(path)); }
    bool Asking() const { return ConsentDialog::instance && ConsentDialog::instance->IsAsking(); }

    // Lines of the event log on an outside service's channel.
    size_t ServiceLines() const {
        size_t count = 0;
        std::ifstream stream(dataDir.Path() / "events.jsonl");
        // contains() adds 0 or 1 for each line. With no event log yet, the first getline fails and
        // the count stays 0.
        for (std::string line; std::getline(stream, line);) count += nlohmann::json::parse(line).contains("channel");
        return count;
    }

    // Declared before the engine, so it is destroyed after it and the directory outlasts whatever
    // the engine still has open.
    testing::TempDirectory dataDir{"bw-consent"};
    std::unique_ptr<Engine> engine;
};

TEST_F(ConsentByClicks, ARefusalIsKeptAndNoServiceHearsAnything) {
    Start();
    ASSERT_TRUE(Asking());
    EXPECT_FALSE(OrvaneInternalBehaviour::instance->loaded) << "the SDK waits for the answer";
    // The click fails because the dialog is on top at the button's place, which shows that the
    // question has to be answered first.
    EXPECT_FALSE(Click("Canvas/SettingsButton")) << "the question covers the game";
    ASSERT_TRUE(Click("Canvas/ConsentDialog/Panel/ConfirmButton"));  // both switches left off
    EXPECT_FALSE(Asking());
    // The SDK starts loading only after the answer, so it gets some frames before loaded is
    // checked.
    Steps(30);
    EXPECT_TRUE(OrvaneInternalBehaviour::instance->loaded);
    EXPECT_FALSE(TrackingConsent::AnalyticsAllowed());
    EXPECT_FALSE(TrackingConsent::PersonalisedAdsAllowed());
    EXPECT_FALSE(BridgeGameManager::instance->analyticsActive);

    // Ads still show, none of them personalised, and nothing reaches a service.
    HouseAdNetwork& house = *HouseAdNetwork::instance;
    // A full fill rate and no loading time take chance and waiting out of the test, so the ad is
    // ready to show after a few frames.
    house.settings.rewarded.fillRate = 1.0f;
    house.settings.rewarded.loadSeconds = 0.0f;
    house.Load(AdFormat::Rewarded);
    Steps(5);
    house.Show(AdFormat::Rewarded);
    Steps(5);
    EXPECT_EQ(house.nonPersonalisedShown, 1);
    EXPECT_EQ(house.personalisedShown, 0);
    // The data directory was new at the start, so this covers the whole run, the time before the
    // answer included.
    EXPECT_EQ(ServiceLines(), 0u);

    Restart();
    // The new engine shares only the data directory with the old one, so the refusal must have
    // come back from the store.
    EXPECT_FALSE(Asking()) << "asked once";
    EXPECT_FALSE(TrackingConsent::AnalyticsAllowed());
}

TEST_F(ConsentByClicks, TheSwitchesChooseEachAnswerAndTheSettingsChangeThemLater) {
    Start();
    ASSERT_TRUE(Asking());
    // Only one of the two switches is turned on, so a mix-up between the two answers would show in
    // the checks below.
    ASSERT_TRUE(Click("Canvas/ConsentDialog/Panel/AnalyticsChoice"));
    ASSERT_TRUE(Click("Canvas/ConsentDialog/Panel/ConfirmButton"));
    Steps(30);
    EXPECT_TRUE(TrackingConsent::AnalyticsAllowed());
    EXPECT_FALSE(TrackingConsent::PersonalisedAdsAllowed());
    // Also the counterpart of the refusal test: it shows that ServiceLines does see the services'
    // lines when they run, so a count of zero there means silence.
    EXPECT_GT(ServiceLines(), 0u) << "the services started and said so";

    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    Steps(2);
    GameObject* adsOff = SceneManager::FindPath("Canvas/SettingsPanel/Panel/PersonalAdsSwitch/Icon/OffMark");
    EXPECT_TRUE(adsOff->activeInHierarchy());
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/PersonalAdsSwitch"));
    Steps(2);
    EXPECT_TRUE(TrackingConsent::PersonalisedAdsAllowed());
    EXPECT_FALSE(adsOff->activeInHierarchy());
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/AnalyticsSwitch"));
    EXPECT_FALSE(TrackingConsent::AnalyticsAllowed()) << "the statistics switch is the first answer";
    // Counted after the switch is off, so lines from the time when statistics were allowed do not
    // matter; from here on the number must stand still.
    const size_t before = ServiceLines();
    Steps(120);
    EXPECT_EQ(ServiceLines(), before);
}

// Under the question no ad loads or shows, the banner neither; the answer starts them.
TEST_F(ConsentByClicks, TheBannerAndTheAdsWaitUntilTheQuestionIsAnswered) {
    Start();
    ASSERT_TRUE(Asking());
    HouseAdNetwork& house = *HouseAdNetwork::instance;
    // Three seconds at 60 frames a second, well past the second in which the network starts, so
    // what holds the ads back is the question and not a slow start.
    Steps(180);
    EXPECT_FALSE(house.IsBannerShown());
    EXPECT_FALSE(house.banner->activeInHierarchy()) << "no banner under the dialog";
    EXPECT_FALSE(house.IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(house.IsReady(AdFormat::Rewarded));
    EXPECT_EQ(house.nonPersonalisedShown + house.personalisedShown, 0);

    ASSERT_TRUE(Click("Canvas/ConsentDialog/Panel/ConfirmButton"));
    Steps(5);
    EXPECT_TRUE(house.IsBannerShown());
    EXPECT_TRUE(house.banner->activeInHierarchy());

    Restart();
    Steps(60);  // the network starts within a second
    // The instance is fetched again because the reference taken above belonged to the engine that
    // Restart destroyed.
    EXPECT_TRUE(HouseAdNetwork::instance->IsBannerShown()) << "answered before, the banner needs no answer";
}

TEST_F(ConsentByClicks, AllowAllAnswersBothAtOnce) {
    Start();
    // One press gives both answers and closes the matter; the confirm button is not needed.
    ASSERT_TRUE(Click("Canvas/ConsentDialog/Panel/AllowAllButton"));
    EXPECT_TRUE(TrackingConsent::AnalyticsAllowed());
    EXPECT_TRUE(TrackingConsent::PersonalisedAdsAllowed());
    EXPECT_TRUE(BridgeGameManager::instance->analyticsActive);
}

// ---- Keys stay configuration ----

std::string FileText(const fs::path& file) {
    // A file that cannot be opened gives an empty string, so callers that need the content have to
    // check for it.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plants known keys and tokens in the configuration, plays a long run with consent given, then
// searches the program's output and the files it left for each of those values.
TEST(ServiceKeys, NoKeyIdentifierOrTokenReachesTheLogOrTheEventLog) {
    testing::TempDirectory data{"bw-keys"};
    // A real build's keys beside the shipped placeholders, and its own attribution tokens.
    const nlohmann::json keys = {{"analyticsIosGameKey", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
                                 {"analyticsIosSecretKey", "0f67142917200868ae22d45d186a16eded90fe30"},
                                 {"analyticsAndroidGameKey", "c0ffee00c0ffee00c0ffee00c0ffee01"},
                                 {"analyticsAndroidSecretKey", "deadbeefdeadbeefdeadbeefdeadbeefdeadbee1"},
                                 {"socialAppId", "918273645546372"}};
    std::ofstream(data.Path() / OrvaneSettings::kLocalFile) << keys.dump();
    // Starts from the shipped file, so the event names stay as the game knows them and only the
    // tokens are replaced.
    nlohmann::json attribution = nlohmann::json::parse(FileText(fs::path(BW_SOURCE_DIR) / "assets" / "attribution.json"));
    attribution["appToken"] = "q8w7e6r5t4y3";
    int n = 0;
    // Writes through the reference into the JSON itself. The tokens become zq1000, zq1001 and so
    // on, all different, so a match names the one that got out.
    for (auto& [name, token] : attribution["eventTokens"].items()) token = "zq" + std::to_string(1000 + n++);
    std::ofstream(data.Path() / "attribution.json") << attribution.dump();

    // Consent is given in advance because refused services stay quiet, and then the search would
    // have nothing to find.
    const testing::AppRun run = testing::RunApp("--headless --autoplay --consent allow --seconds 700 --seed 3 --data-dir " +
                                                    data.Path().string(), 300);
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> secrets;
    for (const auto& [name, value] : keys.items()) secrets.push_back(value);
    secrets.push_back(attribution["appToken"]);
    for (const auto& [name, token] : attribution["eventTokens"].items()) secrets.push_back(token);

    // Everything the run wrote, except the two configuration files themselves.
    std::vector<std::pair<std::string, std::string>> written = {{"output", run.output}};
    for (const auto& entry : fs::recursive_directory_iterator(data.Path())) {
        const std::string name = entry.path().filename().string();
        // These two hold the planted values by design, so searching them would fail every time.
        if (!entry.is_regular_file() || name == OrvaneSettings::kLocalFile || name == "attribution.json") continue;
        written.emplace_back(entry.path().string(), FileText(entry.path()));
    }
    const std::string events = FileText(data.Path() / "events.jsonl");
    // This check and the next keep the search from passing for nothing: the services must really
    // have logged events and read the keys.
    ASSERT_NE(events.find("\"channel\":\"attribution\""), std::string::npos) << "tracked milestones, by name";
    ASSERT_NE(events.find("\"keys_configured\":\"true\""), std::string::npos) << "the keys were read";
    for (const auto& [where, text] : written) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
        }
    }
}

}  // namespace
}  // namespace bw
