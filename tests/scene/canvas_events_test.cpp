// The event column, the boost screen and the gift box on the real Park Bridge scene: the rings,
// countdowns and indicators follow the game manager's offers and bonuses, the boost screen
// presents and takes an event by ad or diamonds, and the flying gift falls and opens the gift
// box. The countdown texts and the gift's path are plain rules, tested first.

#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"

namespace bw {
namespace {

using Widgets = CanvasWidgets;

// ---- Rules ----

TEST(EventTexts, CountdownsShowWholeMinutesAndSecondsTruncated) {
    // 125.7 s is two minutes and 5.7 s, and the fraction is dropped rather than rounded, giving
    // 02:05. There is no hour field, so 3661 s runs on to 61:01, and a negative time reads as
    // zero.
    const std::pair<float, const char*> cases[] = {
        {125.7f, "02:05"}, {3.0f, "00:03"}, {3661.0f, "61:01"}, {59.99f, "00:59"}, {0.0f, "00:00"}, {-2.0f, "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(HudFormat::CountdownText(seconds), text) << seconds;
}

TEST(EventTexts, TheFlyingGiftFallsAcrossTheScreenSwingingTwoAndAHalfTimes) {
    struct Case {
        float t;
        glm::vec2 position;
    };
    // The rows fit y = 2020t - 50, with t the share of the offer still left: 0.2 gives 404 - 50 =
    // 354. For x, an even value of 5t is the left end at 324 and an odd one the right end at 756,
    // so the fall from 5t = 5 to 0 holds two and a half full swings.
    const Case cases[] = {
        {1.0f, {756, 1970}},   // offered: at the top, at the right end of its swing
        {0.8f, {324, 1566}},   // 5t = 4: back at the left end
        {0.9f, {540, 1768}},   // 5t = 4.5: half-way, eased
        {0.2f, {756, 354}},    // 5t = 1: the right end
        {0.0f, {324, -50}},    // gone below the screen
        {-0.5f, {324, -50}},   // clamped
    };
    for (const Case& c : cases) {
        const glm::vec2 at = HudFormat::FlyingGiftPosition(c.t);
        EXPECT_NEAR(at.x, c.position.x, 0.05f) << c.t;
        EXPECT_NEAR(at.y, c.position.y, 0.05f) << c.t;
    }
}

// ---- On the Park Bridge scene ----

class EventColumn : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body but still run TearDown. The ad
    // settings are written before the first Frame call, and the managers behind the helpers must
    // exist by the time eventDelay is set.
    void SetUp() override {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, 1, 7));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        // Ads start and load at once; none fills until a test asks.
        HouseAdSettings& ads = HouseAdNetwork::instance->settings;
        ads.initializeSeconds = 0.0f;
        ads.rewarded.loadSeconds = 0.0f;
        ads.rewarded.fillRate = 0.0f;
        ads.interstitial.fillRate = 0.0f;
        ads.rewardDelaySeconds = 0.0f;
        engine->Frame();
        engine->Frame();
        // A million seconds is more than eleven days of play, so no offer of the game's own can
        // appear between those a test activates and disturb the column's order.
        game().eventDelay = 1.0e6f;  // only the tests' offers
        // Tests also assert that certain lines are absent from the log, which means something only
        // when the lines from start-up are gone.
        Log::ClearRecent();
    }

    // Input is global state that outlives the engine, so it is reset here to keep one test's input
    // from reaching the next. The check on engine covers a set-up that ended before the engine was
    // made.
    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->Frame();
    }
    // Time is stepped at sixty frames a second, and the added half rounds to the nearest frame:
    // 0.45 s becomes 27 frames and 3.5 s becomes 210. Without it a product such as 26.9999 would
    // lose a frame.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // SetUp leaves the fill rate at zero, so it has to be raised before the load is requested, and
    // one frame then lets the load finish. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void MakeRewardedAdReady() {
        HouseAdNetwork::instance->settings.rewarded.fillRate = 1.0f;
        AdManager::instance->LoadRewardedAd();
        engine->Frame();
        ASSERT_TRUE(AdManager::instance->IsRewardedVideoReady());
    }

    // Checks what a player's tap would need, an object that is shown and a button that accepts
    // input, before clicking, so a wrong state is reported with the object's path. As the ASSERTs
    // return only from here, the calling test carries on after a failure.
    static void Press(GameObject* object) {
        ASSERT_NE(object, nullptr);
        UiButton* button = object->GetComponent<UiButton>();
        ASSERT_NE(button, nullptr) << object->Path();
        ASSERT_TRUE(object->activeInHierarchy()) << object->Path();
        ASSERT_TRUE(button->IsInteractable()) << object->Path();
        button->Click();
    }

    // Label searches the object's children for its text, while LabelColor and Fill need the
    // component on the object itself. None of them checks for null, so a wrong object crashes the
    // test instead of failing an expectation.
    static std::string Label(const GameObject* object) { return object->GetComponentInChildren<UiText>(true)->Text(); }
    static glm::vec4 LabelColor(const GameObject* object) { return object->GetComponent<UiText>()->color; }
    static float Fill(const GameObject* object) { return object->GetComponent<UiImage>()->fillAmount; }

    // These look the instance up on each call and dereference it unchecked, so they may be used
    // only once SetUp has brought the scene up and before TearDown shuts the engine down.
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    BridgeDataManager& data() { return *BridgeDataManager::instance; }

    std::unique_ptr<Engine> engine;
};

// Seven seconds are 420 frames. One frame in, the ring is still within 0.01 of full; after 3.5 s
// more it stands at about a half; and the last 3.6 s bring the total to 7.1 s, a few frames past
// the end.
TEST_F(EventColumn, AnOfferOfSevenSecondsShowsAFullRingThenAHalfOneAndGoes) {
    ASSERT_FLOAT_EQ(data().doubleCashButtonDuration, 7.0f);
    game().ActivateEventButtonDoubleCash();
    engine->Frame();
    EXPECT_TRUE(canvas().eventCash->activeInHierarchy());
    EXPECT_NEAR(Fill(canvas().eventCashRadialImage), 1.0f, 0.01f);
    EXPECT_EQ(canvas().eventCash->SiblingIndex(), 0) << "a new offer goes to the top of the column";

    Seconds(3.5f);
    EXPECT_NEAR(Fill(canvas().eventCashRadialImage), 0.5f, 0.01f);
    Seconds(3.6f);
    EXPECT_FALSE(canvas().eventCash->activeInHierarchy());
}

class TakenWithDiamonds : public EventColumn, public ::testing::WithParamInterface<std::tuple<bool, const char*>> {};

// Taking the offer with diamonds adds 120 s to the event: 60 + 120 gives 03:00, and with the
// construction manager, whose events last 120 s, 120 + 120 gives 04:00. The manager also raises
// the worker speed factor from 2 to 3.
TEST_P(TakenWithDiamonds, TheSpeedOfferGoesAndItsIndicatorCountsDownTwoMinutesLonger) {
    const auto [managerOwned, shown] = GetParam();
    game().constructionManagerActive = managerOwned;
    game().diamonds = 25;
    game().ActivateEventButtonDoubleSpeed();
    // A second offer is put up beside the speed one so that the test can tell taking one offer
    // from clearing the whole column.
    game().ActivateEventButtonDoubleCash();
    engine->Frame();

    Press(canvas().eventSpeed);
    ASSERT_TRUE(canvas().boostScreen->activeInHierarchy());
    Press(canvas().boostDiamondBuyButton);
    EXPECT_FALSE(canvas().boostScreen->activeInHierarchy());
    // The column is refreshed directly instead of by a frame. A frame would take 1/60 s off the
    // event, and 179.98 s is truncated to 02:59 instead of the expected 03:00.
    canvas().CheckEvents();
    EXPECT_FALSE(canvas().eventSpeed->activeInHierarchy());
    EXPECT_TRUE(canvas().eventSpeedActive->activeInHierarchy());
    EXPECT_EQ(Label(canvas().eventSpeedActiveTimer), shown);
    EXPECT_TRUE(canvas().eventCash->activeInHierarchy()) << "the other offers stay";
    // The price is ten diamonds, so 25 leave 15. The purchase also stamps lastAdTime, as watching
    // an ad would be expected to do, and since no frame has run since the click the stamp equals
    // the current time.
    EXPECT_EQ(game().diamonds, 15);
    EXPECT_FLOAT_EQ(game().lastAdTime, Time::time);

    // The event acts on the workers' speed while it runs.
    EXPECT_FLOAT_EQ(game().GetWorkerSpeedFactor(WorkerColor::RED, 1.0f), managerOwned ? 3.0f : 2.0f);
}

// The generator gives the two cases readable names, Owned and NotOwned. gtest requires such names
// to be unique within the suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Manager, TakenWithDiamonds,
                         ::testing::Values(std::make_tuple(false, "03:00"), std::make_tuple(true, "04:00")),
                         [](const auto& info) { return std::get<0>(info.param) ? "Owned" : "NotOwned"; });

TEST_F(EventColumn, TheBoostScreenShowsEachEventsPictureNameAndColour) {
    struct Case {
        // A pointer to the canvas's own handler for each event. Calling it directly opens the
        // screen without an offer having to stand in the column first.
        void (BridgeCanvasMain::*open)();
        const char* sprite;
        glm::vec4 color;
        const char* name;
        const char* duration;  // the event's own length
    };
    const Case cases[] = {
        {&BridgeCanvasMain::OnEventButtonPressedPower, "boost_power", {1, 0, 0, 1}, "Double Power", "01:00"},
        {&BridgeCanvasMain::OnEventButtonPressedSpeed, "boost_speed", {0, 0, 1, 1}, "Double Speed", "01:00"},
        {&BridgeCanvasMain::OnEventButtonPressedCash, "boost_cash", {1, 0.92156863f, 0.015686275f, 1}, "Double Cash",
         "05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (canvas().*c.open)();
        EXPECT_EQ(canvas().boostIcon->GetComponent<UiImage>()->sprite, c.sprite);
        EXPECT_EQ(Label(canvas().boostNameText), c.name);
        // Colours are compared exactly, so the table holds the float values of the byte colours:
        // 0.92156863 is 235/255 and 0.015686275 is 4/255.
        EXPECT_EQ(LabelColor(canvas().boostNameText), c.color);
        EXPECT_FALSE(Label(canvas().boostDescriptionText).empty());
        EXPECT_EQ(Label(canvas().boostDurationText), c.duration);
        EXPECT_EQ(LabelColor(canvas().boostDurationText), canvas().textYellow);
        EXPECT_FALSE(Widgets::IsInteractable(canvas().boostWatchAdButton)) << "no ad is ready";
        EXPECT_FALSE(Widgets::IsInteractable(canvas().boostDiamondBuyButton)) << "no diamonds";
    }
}

// The first opening shows the reminder and the next one hides it, so four openings read true,
// false, true, false. The manager's icon stays hidden until the manager is owned, and from then on
// it takes the reminder's place.
TEST_F(EventColumn, TheManagerReminderShowsAtEverySecondOpeningUntilTheManagerIsOwned) {
    std::vector<bool> reminders;
    for (int opening = 0; opening < 4; ++opening) {
        canvas().OnEventButtonPressedCash();
        reminders.push_back(canvas().boostConstructionManagerPopup->activeSelf());
        EXPECT_FALSE(canvas().boostConstructionManagerIcon->activeSelf());
    }
    EXPECT_THAT(reminders, ::testing::ElementsAre(true, false, true, false));

    game().constructionManagerActive = true;
    canvas().OnEventButtonPressedCash();
    canvas().OnEventButtonPressedCash();
    EXPECT_FALSE(canvas().boostConstructionManagerPopup->activeSelf());
    EXPECT_TRUE(canvas().boostConstructionManagerIcon->activeSelf());
}

// The label holds 01:00 for the first 0.45 s, is about half-way at 1.0 s, and has reached 02:00 by
// 1.55 s. Half of the added minute gives 01:30, and the bounds allow five seconds either side. The
// label then swells briefly and is back at its normal size by 1.95 s.
TEST_F(EventColumn, WithTheConstructionManagerTheDurationRisesToAGreenTwoMinutes) {
    game().constructionManagerActive = true;
    canvas().OnEventButtonPressedPower();
    GameObject* label = canvas().boostDurationText;
    EXPECT_EQ(Label(label), "01:00");
    Seconds(0.45f);
    EXPECT_EQ(Label(label), "01:00");
    EXPECT_EQ(LabelColor(label), canvas().textYellow);
    Seconds(0.55f);  // half-way through the count
    // The texts can be compared as strings because both fields always have two digits here, so
    // alphabetical order is also order in time.
    const std::string counting = Label(label);
    EXPECT_GE(counting, "01:25");
    EXPECT_LE(counting, "01:35");
    Seconds(0.55f);
    EXPECT_EQ(Label(label), "02:00");
    EXPECT_EQ(LabelColor(label), canvas().headerGreen);
    EXPECT_GT(label->localScale().x, 1.0f);
    EXPECT_LT(label->localScale().x, 1.25f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.0f);
}

// The first frame only switches the object on and the second writes its texts. By then 3661.5 s
// has lost two frames and stands at about 3661.47, still 61:01.
TEST_F(EventColumn, ABoughtBoostShowsItsMultiplierAndTimeFromTheFrameAfterItAppears) {
    game().workerPowerDoubleTimer = 3661.5f;
    engine->Frame();
    EXPECT_TRUE(canvas().eventBoughtPowerBonus->activeInHierarchy());
    EXPECT_EQ(Label(canvas().eventBoughtPowerTimer), "00:00") << "not yet filled in";
    engine->Frame();
    EXPECT_EQ(Label(canvas().eventBoughtPowerMultiplier), "x2");
    EXPECT_EQ(Label(canvas().eventBoughtPowerTimer), "61:01");

    // The double boost comes before the quadruple one; the quadruple one alone shows x4.
    game().workerPowerQuadrupleTimer = 100.0f;
    engine->Frame();
    EXPECT_EQ(Label(canvas().eventBoughtPowerMultiplier), "x2");
    game().workerPowerDoubleTimer = 0.0f;
    engine->Frame();
    // With the double timer at zero the quadruple one is displayed. It started at 100 s and has
    // lost no more than a few frames, so truncation already shows 01:39.
    EXPECT_EQ(Label(canvas().eventBoughtPowerMultiplier), "x4");
    EXPECT_EQ(Label(canvas().eventBoughtPowerTimer), "01:39");
    game().workerPowerQuadrupleTimer = 0.0f;
    engine->Frame();
    EXPECT_FALSE(canvas().eventBoughtPowerBonus->activeInHierarchy());
}

TEST_F(EventColumn, TheAdDoubleCashButtonHidesWhileTheBonusHasFiveMinutesOrMoreLeft) {
    game().doubleCashAdActive = true;
    game().doubleCashAdTime = Time::time;
    // The length is pinned here so that the expected texts do not depend on the game's data: a
    // bonus started this instant has all 1200 s left, which is 20:00.
    data().doubleCashAdDuration = 1200.0f;
    canvas().CheckEvents();
    EXPECT_FALSE(canvas().doubleCashAdButton->activeSelf());
    EXPECT_TRUE(canvas().doubleCashAdTimerRoot->activeSelf());
    EXPECT_EQ(Label(canvas().doubleCashAdTimer), "20:00");

    // 901 s into a bonus of 1200 s leaves 299 s, just under the five-minute limit of 300, so the
    // button returns and the timer reads 04:59.
    game().doubleCashAdTime = Time::time - 901.0f;
    canvas().CheckEvents();
    EXPECT_TRUE(canvas().doubleCashAdButton->activeSelf());
    EXPECT_EQ(Label(canvas().doubleCashAdButtonTimeIndicator), "+15 min");
    EXPECT_EQ(Label(canvas().doubleCashAdTimer), "04:59");
    EXPECT_FALSE(Widgets::IsInteractable(canvas().doubleCashAdButton)) << "no ad is ready to extend it";

    game().permanentDoubleCashBonusActive = true;
    canvas().CheckEvents();
    EXPECT_FALSE(canvas().doubleCashAdButton->activeSelf()) << "owned double cash needs no ad";
}

// No ad is ever made ready in this test, yet the watch button has to accept the press, because
// under noAds it grants the event without one.
TEST_F(EventColumn, UnderNoAdsTheWatchButtonGrantsTheEventAtOnceAndReportsNoAdReward) {
    game().noAds = true;
    game().ActivateEventButtonDoublePower();
    engine->Frame();
    Press(canvas().eventPower);
    Press(canvas().boostWatchAdButton);
    EXPECT_TRUE(game().doublePowerEventActive);
    EXPECT_FALSE(game().doublePowerEventButtonActive);
    EXPECT_FALSE(HouseAdNetwork::instance->IsShowing());
    EXPECT_FALSE(canvas().boostScreen->activeInHierarchy());
    EXPECT_FALSE(Log::RecentContains("Ads:EventPower:Click"));
    EXPECT_FALSE(Log::RecentContains(":GetReward"));
    // The event doubles every hit while it runs.
    game().doublePowerEventActive = false;
    // The value with the event switched off serves as the baseline, so the check holds whatever
    // the worker's real power is.
    const float normal = game().GetWorkerPowerValueRed();
    game().doublePowerEventActive = true;
    EXPECT_FLOAT_EQ(game().GetWorkerPowerValueRed(), 2.0f * normal);
}

TEST_F(EventColumn, AWatchedOfferRunsItsEventAndReportsTheClickAndTheReward) {
    MakeRewardedAdReady();
    game().ActivateEventButtonDoubleCash();
    engine->Frame();
    Press(canvas().eventCash);
    Press(canvas().boostWatchAdButton);
    ASSERT_TRUE(HouseAdNetwork::instance->IsShowing());
    EXPECT_TRUE(Log::RecentContains("Ads:EventCash:Click"));
    // The ad's own countdown has to run out before Close is accepted, so the wait goes 0.05 s, or
    // three frames, beyond it.
    Seconds(HouseAdNetwork::instance->CountdownLeft() + 0.05f);
    ASSERT_TRUE(HouseAdNetwork::instance->Close());
    engine->Frame();
    EXPECT_TRUE(game().doubleCashEventActive);
    EXPECT_FALSE(game().doubleCashEventButtonActive);
    EXPECT_TRUE(Log::RecentContains("Ads:EventCash:GetReward"));
    engine->Frame();
    EXPECT_TRUE(canvas().eventCashActive->activeInHierarchy());
    // Two frames have run since the ad was closed, one that granted the reward and one that
    // refreshed the column, so the event has lost 2/60 s. For a length of 300 s that reads 04:59,
    // not 05:00.
    EXPECT_EQ(Label(canvas().eventCashActiveTimer), HudFormat::CountdownText(data().doubleCashEventDuration - 2.0f / 60.0f));
}

TEST_F(EventColumn, TheFlyingGiftFallsAndItsBoxPaysTwiceForAnAdOrFiveTimesForDiamonds) {
    game().ActivateEventButtonFlyingFood();
    engine->Frame();
    // Despite its name, eventParentCash is the flying gift here; the double cash offer is
    // eventCash.
    ASSERT_TRUE(canvas().eventParentCash->activeInHierarchy());
    const glm::vec2 start = canvas().eventParentCash->GetComponent<UiRect>()->anchoredPosition;
    EXPECT_NEAR(start.y, 1970.0f, 2.0f);
    // One frame has already run since the offer began, so it is taken off the wait to land on t =
    // 0.5. There y is 1010 - 50 = 960, and 5t = 2.5 puts x in the middle of a swing, at 540.
    Seconds(data().flyingFoodButtonDuration * 0.5f - 1.0f / 60.0f);
    const glm::vec2 halfway = canvas().eventParentCash->GetComponent<UiRect>()->anchoredPosition;
    EXPECT_NEAR(halfway.x, 540.0f, 2.0f);
    EXPECT_NEAR(halfway.y, 960.0f, 2.0f);

    // Opening the box credits nothing and ends the offer.
    const BigNumber base = data().GetMoneyPerSegmentReward() * data().flyingFoodMultiplierBuiltSegment;
    // Currency starts from zero so that each payout can be compared as an exact multiple of the
    // gift.
    game().currency = BigNumber();
    Press(canvas().eventParentCash);
    ASSERT_TRUE(canvas().giftboxActivationPanel->activeInHierarchy());
    EXPECT_FALSE(game().flyingFoodEventButtonActive);
    EXPECT_EQ(game().currency, BigNumber());
    EXPECT_EQ(Label(canvas().giftboxCashAward), "+ " + base.GetString());
    EXPECT_FALSE(canvas().giftboxExitButton->activeSelf()) << "the close button comes after a delay";
    Seconds(game().exitButtonDelayTime + 0.1f);
    EXPECT_TRUE(canvas().giftboxExitButton->activeSelf());

    // Ten diamonds: five times the gift.
    game().diamonds = 12;
    // The diamonds were set behind the open box's back, so its buttons are brought up to date
    // first; Press insists that the button is interactable.
    canvas().UpdateOpenDiamondButtons();
    Press(canvas().giftboxDiamondBonusButton);
    EXPECT_EQ(game().currency, base * 5.0f);
    EXPECT_EQ(game().diamonds, 2);
    EXPECT_FALSE(canvas().giftboxActivationPanel->activeInHierarchy());

    // Another gift, watched: twice the gift (the box's own credit and the watched amount).
    MakeRewardedAdReady();
    game().currency = BigNumber();
    game().ActivateEventButtonFlyingFood();
    engine->Frame();
    Press(canvas().eventParentCash);
    Press(canvas().giftboxActivateWatchVideoButton);
    ASSERT_TRUE(HouseAdNetwork::instance->IsShowing());
    Seconds(HouseAdNetwork::instance->CountdownLeft() + 0.05f);
    ASSERT_TRUE(HouseAdNetwork::instance->Close());
    engine->Frame();
    EXPECT_EQ(game().currency, base * 2.0f);
    EXPECT_FALSE(canvas().giftboxActivationPanel->activeInHierarchy());
}

}  // namespace
}  // namespace bw
