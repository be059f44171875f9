// The top bar, the location list, the completion tracker and the floating amounts: the texts
// and motions as rules, and the canvas driving them on a bridge scene.

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"
#include "ui/hud_format.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

// ---- Texts and motions ----

TEST(HudTexts, TimersShowMinutesAndSecondsBelowAnHourAndTruncateSeconds) {
    // 754.6 s is 12 minutes and 34.6 s, shown as 12:34. Truncation keeps 3599.9 at 59:59 instead
    // of rounding it into the hour form, and 7384 = 7200 + 180 + 4 gives 02:03:04. CountdownText,
    // by contrast, has no hour form.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "00:00"},      {754.6f, "12:34"},    {3599.9f, "59:59"},
        {3600.0f, "01:00:00"}, {7384.0f, "02:03:04"}, {-3.0f, "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(HudFormat::TimerText(seconds), text) << seconds;
}

// The limit itself still prints as a number; one diamond more turns the text into the infinity
// sign.
TEST(HudTexts, DiamondsAreDecimalUpToTenMillionAndUnlimitedAbove) {
    EXPECT_EQ(HudFormat::DiamondsText(0), "0");
    EXPECT_EQ(HudFormat::DiamondsText(10000000), "10000000");
    EXPECT_EQ(HudFormat::DiamondsText(10000001), "∞");
    EXPECT_EQ(HudFormat::DiamondsText(BridgeGameManager::kInfiniteDiamonds), "∞");
}

// A facet made with new and handed to a std::locale is owned by that locale and deleted with its
// last copy, so the tests never delete it.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(HudTexts, PercentagesHaveTwoDecimalsInTheGlobalLocalesFormat) {
    EXPECT_EQ(HudFormat::PercentageText(37.5f), "37.50%");
    EXPECT_EQ(HudFormat::PercentageText(100.0f), "100.00%");
    EXPECT_EQ(HudFormat::PercentageText(0.0f), "0.00%");

    // std::locale::global returns the locale it replaces. It is put back at the end because the
    // setting is process-wide and would change number texts in later tests; the check between is
    // an EXPECT, so a failure still reaches the restore.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    EXPECT_EQ(HudFormat::PercentageText(37.5f), "37,50%");
    std::locale::global(previous);
}

// The grouping string holds the number 3 as a character code, not the digit, and means groups of
// three: 1234.5 is written 1.234,50.
struct GroupedThousands : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The share is written without a stream where it can be: every text must be the stream's own.
TEST(HudTexts, PercentagesReadAsTheStreamWritesThemInEveryLocale) {
    // The reference text comes from a fresh stream with the current global locale, so it follows
    // whichever locale the loop below has just installed.
    const auto streamed = [](float percent) {
        std::ostringstream text;
        text.imbue(std::locale());
        text << std::fixed << std::setprecision(2) << percent << '%';
        return text.str();
    };
    // Chosen to strain rounding and form: 0.125 and 0.375 are exact ties at two decimals, 0.005
    // and 2.675 have no exact float, 99.995 and 99.9949 lie around the step to 100, and 3e38 has
    // 39 digits before the point. Negative zero, the infinities and NaN are compared as texts too,
    // so NaN needs no special case.
    const float values[] = {0.0f,    -0.0f,    0.125f,   0.375f,   0.005f,  2.675f,    37.5f,
                            99.995f, 99.9949f, 100.0f,   -3.25f,   999.99f, 1234.5f,   123456.78f,
                            1e-6f,   3e38f,    INFINITY, -INFINITY, NAN};
    const std::locale previous = std::locale::global(std::locale::classic());
    for (const std::locale& locale : {std::locale::classic(), std::locale(std::locale::classic(), new CommaDecimals),
                                      std::locale(std::locale::classic(), new GroupedThousands)}) {
        std::locale::global(locale);
        for (float value : values) {
            SCOPED_TRACE(value);
            EXPECT_EQ(HudFormat::PercentageText(value), streamed(value));
        }
    }
    std::locale::global(previous);
}

// The wave is the remainder of 3t by 4, rising to 2 and then folded back: t = 1 gives 3, and 4 - 3
// = 1. A full cycle therefore takes 4/3 s.
TEST(HudTexts, PulsesFollowATriangleWaveOfFourThirdsOfASecond) {
    EXPECT_FLOAT_EQ(HudFormat::PulseWave(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(HudFormat::PulseWave(1.0f / 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(HudFormat::PulseWave(2.0f / 3.0f), 2.0f);
    EXPECT_NEAR(HudFormat::PulseWave(1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(HudFormat::PulseWave(4.0f / 3.0f + 0.1f), HudFormat::PulseWave(0.1f), 1e-5f);
    // Bit for bit the remainder's wave, over hours of play (it is worked out without fmod).
    for (float t = 0.0f; t < 40000.0f; t = t * 1.01f + 0.0137f) {
        // The time step grows by one percent each turn, so the samples are dense near zero and
        // still reach 40000 s, about eleven hours. The comparison is exact, and ASSERT stops at
        // the first difference instead of reporting each later one.
        const float phase = std::fmod(t * 3.0f, 4.0f);
        const float wave = phase <= 2.0f ? phase : 4.0f - phase;
        ASSERT_EQ(HudFormat::PulseWave(t), wave) << t;
    }
    // The level-up button between 1.02 and 1.08, an alert between 0.94 and 1.06.
    EXPECT_FLOAT_EQ(HudFormat::ButtonPulseScale(0.0f), 1.08f);
    // 0 and 2 are the two ends of the wave: the scale is largest at the bottom of it and smallest
    // at the top.
    EXPECT_FLOAT_EQ(HudFormat::ButtonPulseScale(2.0f), 1.02f);
    EXPECT_FLOAT_EQ(HudFormat::AlertPulseScale(0.0f), 1.06f);
    EXPECT_FLOAT_EQ(HudFormat::AlertPulseScale(2.0f), 0.94f);
}

// ---- The canvas on a bridge scene ----

// The fixture's canvas with a level-up button, a location list with every status object, the
// completion tracker and the floating amount's templates.
nlohmann::json WithHud(nlohmann::json scene) {
    using nlohmann::json;
    // The copy's child named Text is what later lets a test recognise the floating amount among
    // the canvas's children.
    scene["templates"]["CashEarn"] = {{"children", json::array({{{"name", "Text"}}})}};
    scene["templates"]["Coins"] = json::object();
    for (json& object : scene["objects"]) {
        if (object["name"] != "Canvas") continue;
        // The canvas component must be the first one listed on the Canvas object, since the
        // references below are written into entry 0.
        json& canvas = object["components"][0];
        canvas["levelUpButton"] = "Canvas/LevelUp";
        canvas["cashEarnTemplate"] = "@CashEarn";
        canvas["cashEarnParticle"] = "@Coins";
        canvas["teamTimer"] = "Canvas/Tracker/Timer";
        canvas["completionTrackingRoot"] = "Canvas/Tracker";
        canvas["completionSliderBlue"] = "Canvas/Tracker/Blue";
        json tracker = {{"name", "Tracker"},
                        {"children", json::array({{{"name", "Timer"}}, {{"name", "Blue"}}})}};
        // The status arrays run in parallel: entry i of each one belongs to location i, so every
        // location must add exactly one entry to every array.
        json locations = json::array();
        const char* parts[] = {"locationStatusRoots", "locationStatusInProgress", "locationStatusCompleted",
                               "locationStatusImage", "locationSlider", "sliderBackground", "upgradeButton",
                               "visitButton"};
        for (const char* part : parts) canvas[part] = json::array();
        // The order fixes the indices, Park 0, M 1 and Harbour 2, while the numbers the tests pass
        // to Start count from one: 2 runs M_Bridge and 3 Harbour Bridge.
        for (const char* item : {"Park", "M", "Harbour"}) {
            json children = json::array();
            for (const char* part : parts) {
                // This path has to match the child added on the next line under the same item, or
                // the reference would name an object that is not in the scene.
                canvas[part].push_back(std::string("Canvas/Picker/") + item + "/" + part);
                children.push_back({{"name", part}});
            }
            locations.push_back({{"name", item}, {"children", children}});
        }
        object["children"].push_back({{"name", "LevelUp"}, {"active", false}});
        object["children"].push_back({{"name", "Picker"}, {"children", locations}});
        object["children"].push_back(tracker);
    }
    return scene;
}

class Hud : public GameSceneTest {
protected:
    // The template is extended before loading because the scene is built from it. Call it once per
    // test, as a second call would add the extra children again, and write any saved progress the
    // bridge should start with beforehand.
    void Start(int bridge) {
        sceneTemplate = WithHud(sceneTemplate);
        LoadBridge(bridge);
        Frame();
    }
    // Reads the object's own switch and ignores its parents, so an item counts as shown even when
    // a panel above it is closed. The path must exist, as the result of Find is not checked.
    bool Shown(const std::string& path) { return Find(path.c_str())->activeSelf(); }
    BridgeSegmentManager& segments() { return *BridgeSegmentManager::instance; }
};

TEST_F(Hud, TheLevelUpButtonAppearsAtFullProgressAndPulses) {
    Start(3);
    game().levelUpCounterFloat = 0.99f;
    Frame();
    EXPECT_FALSE(Shown("Canvas/LevelUp"));

    game().levelUpCounterFloat = 1.0f;
    // The starting values lie outside the pulse's range, so the first frame replaces both. Eighty
    // frames are 4/3 s, one whole cycle, so both ends of the pulse are passed; the tolerance
    // allows for a frame falling just beside an end.
    float smallest = 2.0f;
    float largest = 0.0f;
    for (int frame = 0; frame < 80; ++frame) {
        Frame();
        ASSERT_TRUE(Shown("Canvas/LevelUp"));
        const float scale = Find("Canvas/LevelUp")->localScale().x;
        smallest = std::min(smallest, scale);
        largest = std::max(largest, scale);
    }
    EXPECT_NEAR(smallest, 1.02f, 0.002f);
    EXPECT_NEAR(largest, 1.08f, 0.002f);
    EXPECT_EQ(canvas().playerLevelString, "Level 1");
}

TEST_F(Hud, TheLocationListShowsEachBridgesStatusAndTheWayToTheNextOne) {
    // Progress is stored under the bridge's full name, Park Bridge or M_Bridge, not under the
    // short item name used in the scene. It is saved before Start so that the first frame already
    // sees it.
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Park Bridge"), 100.0f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "M_Bridge"), 37.5f);
    Start(3);
    EXPECT_FALSE(Shown("Canvas/LocationPickerPanel")) << "filled and closed on the first frame";
    canvas().CheckLocations(false);

    struct Expected {
        const char* item;
        bool roots, inProgress, completed, slider, next;
    };
    // A location at 100 % shows its completed marker, image and visit button but no slider. Only
    // the first unfinished one, M at 37.5 %, gets the upgrade button, which is what the next
    // column stands for.
    const Expected cases[] = {
        {"Park", true, false, true, false, false},
        {"M", true, true, false, true, true},           // the next bridge to build
        {"Harbour", false, false, false, true, false},  // the running bridge at 0 %
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string item = std::string("Canvas/Picker/") + c.item + "/";
        EXPECT_EQ(Shown(item + "locationStatusRoots"), c.roots);
        EXPECT_EQ(Shown(item + "locationStatusInProgress"), c.inProgress);
        EXPECT_EQ(Shown(item + "locationStatusCompleted"), c.completed);
        EXPECT_EQ(Shown(item + "locationStatusImage"), c.completed);
        EXPECT_EQ(Shown(item + "visitButton"), c.completed);
        EXPECT_EQ(Shown(item + "locationSlider"), c.slider);
        EXPECT_EQ(Shown(item + "sliderBackground"), c.slider);
        EXPECT_EQ(Shown(item + "upgradeButton"), c.next);
    }
    // Counted from zero in list order, so 1 is M, the first bridge that is not finished.
    EXPECT_EQ(canvas().FindLastBridgeIndex(), 1);
}

TEST_F(Hud, FinishingTheCurrentBridgeGrowsItsMarkerOnceThenTheNextBridgesButton) {
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Park Bridge"), 100.0f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "M_Bridge"), 100.0f);
    Start(2);
    // The running bridge saves its own percentage: keep it finished.
    segments().currentPercentage = 100.0f;
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "M_Bridge"), 100.0f);
    GameObject* marker = Find("Canvas/Picker/M/locationStatusCompleted");
    GameObject* next = Find("Canvas/Picker/Harbour/upgradeButton");

    // Passing true asks for the animation as well. The shown-once flag is saved as soon as it
    // starts, not when it ends, and is kept under this bridge's name.
    canvas().CheckLocations(true);
    EXPECT_TRUE(canvas().isbuttonsAnimationDone);
    EXPECT_TRUE(Keys::LoadBool(Keys::ShownOnceKey(Keys::SHOWN_TAG_BUTTON_ANIM, "M_Bridge"), false));
    EXPECT_EQ(marker->localScale(), glm::vec3(0.0f));
    // Half a second in, the marker is growing while the button still waits. At 150 frames, 2.5 s,
    // the marker is full and the button has begun; at 210 frames, 3.5 s, both are full size.
    Frames(30);
    EXPECT_GT(marker->localScale().x, 0.3f);
    EXPECT_EQ(next->localScale(), glm::vec3(0.0f)) << "the next bridge's button waits 2 seconds";
    Frames(120);
    EXPECT_FLOAT_EQ(marker->localScale().x, 1.0f);
    EXPECT_GT(next->localScale().x, 0.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(next->localScale().x, 1.0f);

    // A repeat would set the marker's scale back to zero, so finding it still at 1 a frame later
    // shows that the saved flag held it back.
    canvas().CheckLocations(true);
    Frame();
    EXPECT_FLOAT_EQ(marker->localScale().x, 1.0f) << "not repeated";
}

TEST_F(Hud, TheTrackerTimesEachTeamInTurnAndTheMedalFollowsTheTimes) {
    Start(3);
    EXPECT_EQ(canvas().teamTimerString, HudFormat::TimerText(game().RemainingRedTeamTime()));
    EXPECT_FALSE(Shown("Canvas/Tracker/Blue")) << "hidden until the blue team has a share";

    segments().areaDoneFlagRed = true;
    Frame();
    EXPECT_TRUE(canvas().isTeamDoneAlertRedShown);
    EXPECT_TRUE(Keys::LoadBool(Keys::ShownOnceKey(Keys::SHOWN_TAG_RED, "Harbour Bridge"), false));
    EXPECT_TRUE(canvas().medalGold) << "blue still has time";
    // The frame that notices the red team's finish raises its alert; the timer text is checked for
    // the blue team's time one frame later.
    Frame();
    EXPECT_EQ(canvas().teamTimerString, HudFormat::TimerText(game().RemainingBlueTeamTime()));

    // A finished team's call leaves the gold medal alone, while the same call for blue, still at
    // work, takes it away. The flag for red set above is what makes the difference.
    canvas().UpdateTeamCompletionMedal(WorkerColor::RED);
    EXPECT_TRUE(canvas().medalGold) << "red is done: its time no longer counts";
    canvas().UpdateTeamCompletionMedal(WorkerColor::BLUE);
    EXPECT_FALSE(canvas().medalGold);
    EXPECT_TRUE(Log::RecentContains("UPDATE: BLUE"));

    segments().areaDoneFlagBlue = true;
    segments().areaDoneFlagYellow = true;
    // The tracker passes from team to team over successive frames, so both finishes set together
    // are given three frames before the alert, the confetti and the hidden timer are checked.
    Frames(3);
    EXPECT_TRUE(canvas().isTeamDoneAlertYellowShown);
    EXPECT_TRUE(canvas().isConfetteShown);
    EXPECT_FALSE(Shown("Canvas/Tracker/Timer"));
}

TEST_F(Hud, AFinishedBridgeHidesTheTrackerFromTheStart) {
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Harbour Bridge"), 100.0f);
    Start(3);
    EXPECT_FALSE(Shown("Canvas/Tracker"));
}

TEST_F(Hud, AShownPayoutRisesFromTheSegmentAndIsGoneAfterASecond) {
    Start(3);
    GameObject* canvasObject = canvas().gameObject();
    // Both counts are needed because a payout lands in two places: the text becomes a child of the
    // canvas, and the coin burst a root object of the scene.
    const size_t children = canvasObject->ChildCount();
    const size_t roots = SceneManager::ActiveScene()->RootCount();

    canvas().OnAddCurrencyFromMadeSegment(BigNumber(1500), {1.0f, 2.0f, 3.0f}, false);
    EXPECT_EQ(canvasObject->ChildCount(), children) << "show false: no text";
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), roots) << "show false: no coin burst";

    canvas().OnAddCurrencyFromMadeSegment(BigNumber(1500), {1.0f, 2.0f, 3.0f}, true);
    ASSERT_EQ(canvasObject->ChildCount(), children + 1);
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), roots + 1);
    // The text was added last, so the old child count is its index. The pointer is good only while
    // the amount is shown and is not used after the second wait.
    GameObject* text = canvasObject->Child(children);
    Frames(30);
    // After 30 frames, half a second, the text has risen about 1.5 from y = 2, so it is well above
    // 3. The 35 frames that follow bring the total to 65, just over the second it lives.
    EXPECT_GT(text->Position().y, 2.0f + 1.0f) << "rising 3 units a second";
    Frames(35);
    EXPECT_EQ(canvasObject->ChildCount(), children);
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), roots);
}

TEST_F(Hud, AFloatingAmountIsDrawnRightOverTheSceneAndUnderEveryPanel) {
    sceneTemplate = WithHud(sceneTemplate);
    for (nlohmann::json& object : sceneTemplate["objects"]) {
        if (object["name"] != "Canvas") continue;
        object["components"][0]["particleEffectLayer"] = "Canvas/ParticleLayer";
        // Placed first among the children so that the layer has index 0 and the floating amount,
        // inserted right after it, is found at index 1. This must happen before LoadBridge, which
        // is why Start is not used here.
        object["children"].insert(object["children"].begin(), nlohmann::json{{"name", "ParticleLayer"}});
    }
    LoadBridge(3);
    Frame();
    GameObject* canvasObject = canvas().gameObject();
    canvas().OnAddCurrencyFromMadeSegment(BigNumber(43), {1.0f, 2.0f, 3.0f}, true);
    GameObject* text = canvasObject->Child(1);
    ASSERT_EQ(Find("Canvas/ParticleLayer")->SiblingIndex(), 0);
    ASSERT_NE(text->FindChild("Text"), nullptr) << "the copy of the amount went right after the particle layer";
    for (const char* panel : {"Canvas/SettingsPanel", "Canvas/DecorationPanel", "Canvas/LevelUpPanel"}) {
        // Siblings are drawn in order, so a lower index than the panel's means the amount is drawn
        // before the panel and ends up beneath it.
        EXPECT_LT(text->SiblingIndex(), Find(panel)->SiblingIndex()) << panel;
    }
}

}  // namespace
}  // namespace bw::testing
