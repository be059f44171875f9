// The small components: the reward-counter widget, the sleep text, the debug console's extra
// actions and the app-open attribution report.

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_text.h"
#include "services/adapters/attribution.h"
#include "tests/scene/game_fixture.h"
#include "ui/ad_reward_counter_helper.h"
#include "ui/console_extra_hotkeys.h"
#include "ui/open_event_script.h"
#include "ui/sleep_text.h"

namespace bw::testing {
namespace {

// Exercises small components on a loaded bridge and checks what they leave behind: label text,
// colours, game fields, console actions and the event file. The base fixture loads bridge 1 and
// runs a frame before a test adds its own objects. The counter and report fixtures extend it,
// while the hotkey fixture starts from GameSceneTest because it has to edit the scene template
// before loading. Objects whose components need values at activation are built inactive, filled
// in, then switched on.
class SmallComponents : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame();
    }

    static GameObject* Label(const char* name, GameObject* parent) {
        GameObject* object = GameObject::Create(name, parent);
        object->AddComponent<UiText>();
        return object;
    }
};

// ---- The reward-counter widget ----

class RewardCounter : public SmallComponents {
protected:
    void SetUp() override {
        SmallComponents::SetUp();
        root = GameObject::Create("Counter");
        // Kept inactive while it is built, so the helper is first activated in ShowWith, after its
        // references are set.
        root->SetActive(false);
        counterText = Label("CounterText", root);
        slider = GameObject::Create("Slider", root);
        slider->AddComponent<UiProgressBar>();
        button = GameObject::Create("GetDiamonds", root);
        button->AddComponent<UiImage>();
        button->AddComponent<UiButton>();
        line1 = Label("Line1", button);
        line2 = Label("Line2", button);
        helper = root->AddComponent<AdRewardCounterHelper>();
        helper->counterText = counterText;
        helper->slider = slider;
        helper->getDiamondsButton = button;
        helper->buttonText1 = line1;
        helper->buttonText2 = line2;
    }

    // Shows the widget with this many rewards counted.
    void ShowWith(int rewards) {
        // The count is set before the off and on switch, because activation is what makes the
        // widget read it. Switching off first makes this work on a widget already shown.
        game().adRewardCounter = rewards;
        root->SetActive(false);
        root->SetActive(true);
    }

    std::string Text() const { return counterText->GetComponent<UiText>()->Text(); }
    float Bar() const { return slider->GetComponent<UiProgressBar>()->Value(); }
    bool Clickable() const { return button->GetComponent<UiButton>()->IsInteractable(); }
    glm::vec4 LineColor(const GameObject* line) const { return line->GetComponent<UiText>()->color; }

    GameObject* root = nullptr;
    GameObject* counterText = nullptr;
    GameObject* slider = nullptr;
    GameObject* button = nullptr;
    GameObject* line1 = nullptr;
    GameObject* line2 = nullptr;
    AdRewardCounterHelper* helper = nullptr;
};

TEST_F(RewardCounter, FourRewardsShowFourFifthsAndTheButtonWaitsForTheFifth) {
    ShowWith(4);
    EXPECT_EQ(Text(), "4/5");
    // The bar runs from 0 to 1, so 4 of 5 rewards give 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(Bar(), 0.8f);
    EXPECT_FALSE(Clickable());
    EXPECT_EQ(LineColor(line1), helper->textDisabledColor);
    EXPECT_EQ(LineColor(line2), helper->textDisabledColor);
}

TEST_F(RewardCounter, TheFifthRewardEnablesTheClaimWhichGivesTenDiamondsAndStartsAgain) {
    ShowWith(4);
    game().diamonds = 3;
    ads().adType = AdType::ShopSpeed;
    ads().OnRewardedVideoRecievedRewardEvent();  // the fifth reward
    // The widget stays active here, so no activation picks up the new count and it has to be asked
    // to reread it.
    helper->Refresh();
    EXPECT_EQ(Text(), "5/5");
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    ASSERT_TRUE(Clickable());
    EXPECT_EQ(LineColor(line1), helper->textEnabledColor);

    button->GetComponent<UiButton>()->Click();
    // 3 diamonds plus the claim's 10; the exact sum also shows that the rewarded video itself
    // added none.
    EXPECT_EQ(game().diamonds, 13);
    EXPECT_EQ(game().adRewardCounter, 0);
    // No Refresh is called after the click, so the claim has to update the widget itself.
    EXPECT_EQ(Text(), "0/5");
    EXPECT_FALSE(Clickable());
}

// ---- The sleep text ----

TEST_F(SmallComponents, ASleepTextStaysVisibleForSevenTenthsOfASecondThenFadesAndGoes) {
    // The pairs are life left and expected opacity. Opacity is full down to 0.3 s, then life /
    // 0.3, so 0.15 gives 0.5; a negative life is held at 0.
    const std::pair<float, float> opacities[] = {{1.0f, 1.0f}, {0.31f, 1.0f}, {0.15f, 0.5f}, {0.0f, 0.0f}, {-0.1f, 0.0f}};
    for (const auto& [life, opacity] : opacities) EXPECT_FLOAT_EQ(SleepText::OpacityAt(life), opacity) << life;

    GameObject* z = GameObject::Create("SleepText");
    z->SetActive(false);
    z->AddComponent<UiText>();
    SleepText* sleep = z->AddComponent<SleepText>();
    sleep->worldPosition = glm::vec3(10.0f, 2.0f, 0.0f);
    z->SetActive(true);
    // Read after activation, which may shift the position by up to half a unit; the rise is
    // measured from here.
    const glm::vec3 start = sleep->worldPosition;
    EXPECT_LE(glm::length(start - glm::vec3(10.0f, 2.0f, 0.0f)), 0.5f + 1e-4f);
    EXPECT_FLOAT_EQ(sleep->movement.y, 1.0f);
    EXPECT_LE(std::abs(sleep->movement.x), 0.3f);

    Frames(42);  // 0.7 s
    EXPECT_FLOAT_EQ(z->GetComponent<UiText>()->color.a, 1.0f);
    // The tolerance is smaller than one frame's rise, 2 / 60 = 0.033, so a single frame too many
    // or too few fails.
    EXPECT_NEAR(sleep->worldPosition.y - start.y, 2.0f * 0.7f, 0.02f) << "rises two units a second";
    Frames(9);   // 0.85 s
    // 51 frames leave 0.15 s of life. One frame fades by (1 / 60) / 0.3 = 0.056, so the tolerance
    // allows about one frame of drift.
    EXPECT_NEAR(z->GetComponent<UiText>()->color.a, 0.5f, 0.06f);
    Frames(10);  // past a second
    EXPECT_EQ(Find("SleepText"), nullptr);
}

// ---- The debug console's extra actions ----

class ConsoleHotkeys : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Must come before LoadBridge, which builds the scene from this template. The flag is
        // addressed by position, so it has to stay in the first component of the first object.
        sceneTemplate["objects"][0]["components"][0]["cheatsEnabled"] = true;  // a tester's game
        LoadBridge(1);
        Frame();
    }
};

TEST_F(ConsoleHotkeys, TheConsoleGetsFourActionsThatDoWhatTheyAreNamed) {
    for (const char* name : ConsoleExtraHotkeys::kActionNames) EXPECT_TRUE(DebugConsole::HasAction(name)) << name;

    game().currency = BigNumber();
    DebugConsole::RunAction("+100M $");
    EXPECT_EQ(game().currency, BigNumber(100000000));

    const int level = game().playerLevel;
    DebugConsole::RunAction("Level up");
    EXPECT_EQ(game().playerLevel, level + 1);

    GameObject* panel = Find("Canvas/SettingsPanel");
    panel->SetActive(true);
    // Narrows the toggle to one panel known to be on, so the first run must hide it and the second
    // show it.
    canvas().debugHidableUI = {panel};
    DebugConsole::RunAction("UI on/off");
    EXPECT_FALSE(panel->activeSelf());
    DebugConsole::RunAction("UI on/off");
    EXPECT_TRUE(panel->activeSelf());

    DebugConsole::RunAction("Next bridge");
    // The action only requests the load; the frame carries it out, taking the active index from 1
    // to 2.
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    Frame();  // the new scene's first frame
    // Hotkeys drop their action names when removed, so this also shows that the old scene's
    // removal did not take the new scene's registrations with it.
    EXPECT_TRUE(DebugConsole::HasAction("Next bridge")) << "the next bridge's own hotkeys";
}

TEST_F(ConsoleHotkeys, RemovingTheHotkeysRemovesTheirActions) {
    Destroy(Find("DebugHotkeys"));
    // Destroy is deferred, so the actions go only once a frame has run.
    Frame();
    for (const char* name : ConsoleExtraHotkeys::kActionNames) EXPECT_FALSE(DebugConsole::HasAction(name)) << name;
}

TEST_F(SmallComponents, APlayersGameHasNoneOfTheHotkeys) {
    // If cheats were on here, the checks below would say nothing about a player's game.
    ASSERT_FALSE(game().cheatsEnabled);
    for (const char* name : ConsoleExtraHotkeys::kActionNames) EXPECT_FALSE(DebugConsole::HasAction(name)) << name;
}

// ---- The app-open report ----

class AppOpenReport : public SmallComponents {
protected:
    void SetUp() override {
        SmallComponents::SetUp();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Open is given the folder. One token is well formed and the other is
        // not.
        std::ofstream(folder / "attribution.json")
            << R"({"appToken": "abcdefghijkl", "eventTokens": {"app_open": "q1w2e3", "bad": "TOO-LONG-TOKEN"}})";
        attribution.Open(folder);
        Attribution::SetCurrent(&attribution);
    }
    void TearDown() override {
        // The static pointer refers to a member of this fixture and would dangle once the test
        // object is destroyed.
        Attribution::SetCurrent(nullptr);
        GameSceneTest::TearDown();
    }

    std::string Events() const {
        // Read afresh on every call; a file that does not exist gives an empty string.
        std::ifstream in(attribution.EventFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    GameObject* NewReport(const char* name) {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<OpenEventScript>();
        return object;
    }

    LocalAttribution attribution;
};

TEST_F(AppOpenReport, TheAppOpeningIsReportedOnceByNameAndTheReportOutlivesTheScene) {
    // A report already present would make the new one a duplicate that removes itself. The frame
    // after it completes the removal.
    if (OpenEventScript::instance) Destroy(OpenEventScript::instance->gameObject());
    Frame();
    GameObject* first = NewReport("Report");
    // No frame has run since the component was added, so the event is sent as soon as it is
    // attached.
    EXPECT_EQ(attribution.TrackedCount(), 1);
    EXPECT_THAT(Events(), ::testing::HasSubstr(R"("event":"app_open")"));
    EXPECT_THAT(Events(), ::testing::Not(::testing::HasSubstr("q1w2e3"))) << "tokens stay out of the record";

    NewReport("Again");
    Frame();
    EXPECT_EQ(attribution.TrackedCount(), 1) << "a second report removes itself";
    EXPECT_EQ(Find("Again"), nullptr);

    game().GoToNextBridge();
    Frame();
    // Comparing the component's address shows that the same object survived the load, not that a
    // new one took its place.
    EXPECT_EQ(OpenEventScript::instance, first->GetComponent<OpenEventScript>());
    EXPECT_EQ(attribution.TrackedCount(), 1);
}

TEST_F(AppOpenReport, AnEventWithoutAWellFormedTokenIsNotReported) {
    // This name is configured but its token is malformed, while the next has no entry at all; both
    // are refused and nothing is written.
    EXPECT_FALSE(attribution.TrackEvent("bad"));
    EXPECT_FALSE(attribution.TrackEvent("never_configured"));
    EXPECT_EQ(attribution.TrackedCount(), 0);
    EXPECT_EQ(Events(), "");
    EXPECT_TRUE(Log::RecentContains("no token is configured for the event \"never_configured\""));
}

}  // namespace
}  // namespace bw::testing
