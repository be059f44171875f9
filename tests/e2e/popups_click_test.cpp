// The reward popups and the team screens played by clicks alone, on a fresh Harbour Bridge
// with the shipped house-ad settings: a level up pays its reward twice and a watched ad three
// times more (or 10 diamonds five times); the daily reward comes 24 hours after the last one
// and not a minute sooner (the clock is moved, not waited for); a team that finishes in time
// earns 5 diamonds and its screen gives the next team its bonus; a lunch break ends after 5
// to 13 taps on the sandwich; the completion tracker's medal survives a restart.
//
// The workers are sent home after they spawn where a test counts the balance, so nothing but
// the popups pays.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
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
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;
using namespace std::chrono_literals;

constexpr int kHarbourBridge = 3;

class PopupsByClicks : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameComponents(); }

    void TearDown() override {
        Stop();
        PlatformServices::SetClockOffset(0s);
        Input::Reset();
    }

    // The game on the test's data directory, as a launch starts it, with its first frame run.
    void Launch(int scene = kHarbourBridge) {
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, scene, 21);
        options.memoryStore = false;
        options.dataDirectory = dataDir.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        Step();
        ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    }

    void Stop() {
        if (engine) engine->Shutdown();
        engine.reset();
    }

    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }
    void Steps(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) Step();
    }
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }

    // Waits until the object shows (and, for a button, takes presses); false after `seconds`.
    bool WaitShown(GameObject* object, float seconds = 5.0f) {
        const float end = Time::time + seconds;
        while (Time::time < end) {
            if (object->activeInHierarchy()) return true;
            Step();
        }
        return object->activeInHierarchy();
    }

    // The workers spawned and sent home: no segment pays while a test counts the balance.
    void SendWorkersHome() {
        Steps(1.0f);
        BridgeWorkersManager::instance->HideWorkers();
        Step();
    }

    // Watches a rewarded house ad to its end and closes it; true once its reward arrived.
    bool WatchAdToTheEnd() {
        const int rewardsBefore = AdManager::instance->rewardsDispatched;
        if (!house().IsShowing()) return false;
        while (!house().closeButton->activeInHierarchy()) Step();
        if (!Click(house().closeButton)) return false;
        Steps(house().settings.rewardDelaySeconds + 0.1f);
        return AdManager::instance->rewardsDispatched == rewardsBefore + 1;
    }

    // A segment pays 100 and a level up ten segments: the reward is 1,000; the level's
    // progress is full.
    void LevelUpDueWithRewardOfAThousand() {
        BridgeDataManager& data = *BridgeDataManager::instance;
        const int bridge = game().levelIndex - 1;
        data.bigNumberRewardMultipliersPerLevel[bridge] = BigNumber(1);
        data.globalUpgradeProfitValue[game().globalLevelGain] = BigNumber(100);
        data.levelUpRewardMultiplierDiggedCubeReward[bridge] = {10, 10};
        ASSERT_EQ(data.GetMoneyPerSegmentReward(), BigNumber(100));
        ASSERT_EQ(game().LevelUpReward(), BigNumber(1000));
        game().levelUpCounterFloat = 1.0f;
    }

    // Closes the welcome-back popup a start after time away opens, by its close button once
    // that shows; false when the popup did not open or could not be closed.
    bool CloseWelcomeBack() {
        if (!WaitShown(canvas().offlinePanel, 1.0f) || !WaitShown(canvas().offlineExitButton, 2.0f)) return false;
        if (!Click(canvas().offlineExitButton)) return false;
        Step();
        return !canvas().offlinePanel->activeInHierarchy();
    }

    HouseAdNetwork& house() { return *HouseAdNetwork::instance; }
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    static std::string Text(const GameObject* label) { return label->GetComponent<UiText>()->Text(); }

    testing::TempDirectory dataDir{"bw-popups-click"};
    std::unique_ptr<Engine> engine;
};

// ---- The level-up popup ----

enum class LevelUpChoice { WatchAd, PayDiamonds };

class LevelUpByClicks : public PopupsByClicks, public ::testing::WithParamInterface<LevelUpChoice> {};

TEST_P(LevelUpByClicks, PaysTheRewardTwiceThenThreeTimesForAnAdOrFiveForDiamonds) {
    Launch();
    SendWorkersHome();
    game().diamonds = 10;
    canvas().UpdateDiamonds();
    LevelUpDueWithRewardOfAThousand();
    ASSERT_TRUE(WaitShown(canvas().levelUpButton));
    Steps(2.0f);  // the rewarded ad has loaded meanwhile

    const BigNumber before = game().currency;
    ASSERT_TRUE(Click(canvas().levelUpButton));
    ASSERT_TRUE(canvas().levelUpPanel->activeInHierarchy());
    EXPECT_EQ(game().currency, before + BigNumber(2000)) << "the game manager's reward and the popup's";
    EXPECT_EQ(Text(canvas().levelUpCashAward), "+ 1.0K");
    EXPECT_FALSE(canvas().levelUpExitButton->activeInHierarchy()) << "the close button waits a second";
    EXPECT_TRUE(canvas().levelUpFinanceManagerPopup->activeInHierarchy()) << "the first reminder of the manager";
    EXPECT_FALSE(canvas().levelUpFinanceManagerBoostedIcon->activeInHierarchy());
    Steps(1.1f);
    EXPECT_TRUE(canvas().levelUpExitButton->activeInHierarchy());

    if (GetParam() == LevelUpChoice::WatchAd) {
        ASSERT_TRUE(Click(canvas().levelUpGetTripleButton));
        ASSERT_TRUE(WatchAdToTheEnd());
        EXPECT_EQ(game().currency, before + BigNumber(5000)) << "three times the reward more";
        EXPECT_EQ(game().diamonds, 10);
    } else {
        ASSERT_TRUE(Click(canvas().levelUpDiamondBonusButton));
        EXPECT_EQ(game().currency, before + BigNumber(7000)) << "five times the reward more";
        EXPECT_EQ(game().diamonds, 0);
    }
    EXPECT_FALSE(canvas().levelUpPanel->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Choices, LevelUpByClicks, ::testing::Values(LevelUpChoice::WatchAd, LevelUpChoice::PayDiamonds),
                         [](const auto& info) {
                             return info.param == LevelUpChoice::WatchAd ? std::string("WatchAd")
                                                                         : std::string("PayDiamonds");
                         });

TEST_F(PopupsByClicks, TheDiamondButtonRefusesPressesBelowTenDiamonds) {
    Launch();
    SendWorkersHome();
    game().diamonds = 9;
    LevelUpDueWithRewardOfAThousand();
    ASSERT_TRUE(WaitShown(canvas().levelUpButton));
    ASSERT_TRUE(Click(canvas().levelUpButton));
    EXPECT_FALSE(Click(canvas().levelUpDiamondBonusButton));
    EXPECT_EQ(game().diamonds, 9);
    // ... and looks it: its picture is greyed.
    const UiButton* diamondButton = canvas().levelUpDiamondBonusButton->GetComponent<UiButton>();
    EXPECT_LT(diamondButton->CurrentTint().r, 0.6f);

    // A diamond granted while the popup is open enables its button at once.
    game().diamonds += 1;
    canvas().UpdateOpenDiamondButtons();
    EXPECT_FLOAT_EQ(diamondButton->CurrentTint().r, 1.0f);
    EXPECT_TRUE(Click(canvas().levelUpDiamondBonusButton));
    EXPECT_EQ(game().diamonds, 0);
}

// ---- The daily reward ----

TEST_F(PopupsByClicks, TheDailyRewardComesTwentyFourHoursAfterTheLastAndNotAMinuteSooner) {
    Launch();
    const auto first = Keys::LoadDateTime(Keys::DAILY_REWARD_TIME);
    ASSERT_TRUE(first.has_value()) << "the first start starts the day";
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy()) << "nothing on the first start";
    Stop();

    // Each start after hours away opens the welcome-back popup first.
    PlatformServices::SetClockOffset(23h + 59min);
    Launch();
    ASSERT_TRUE(CloseWelcomeBack());
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy());
    EXPECT_EQ(Keys::LoadDateTime(Keys::DAILY_REWARD_TIME), first) << "the day keeps running from the last reward";
    Stop();

    // A minute after the last start there is no time away to pay: the daily reward opens at once.
    PlatformServices::SetClockOffset(24h);
    Launch();
    EXPECT_FALSE(canvas().offlinePanel->activeInHierarchy());
    ASSERT_TRUE(canvas().dailyRewardPanel->activeInHierarchy());
    const BigNumber reward = BridgeDataManager::instance->dailyRewardMultiplier[canvas().FindLastBridgeIndex()];
    EXPECT_EQ(Text(canvas().dailyRewardCashAward), reward.GetString());
    EXPECT_GE(*Keys::LoadDateTime(Keys::DAILY_REWARD_TIME), *first + 24h) << "the next day starts now";

    SendWorkersHome();
    ASSERT_TRUE(WaitShown(canvas().dailyRewardExitButton, 2.0f));
    const BigNumber before = game().currency;
    ASSERT_TRUE(Click(canvas().dailyRewardExitButton));
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy());
    EXPECT_EQ(game().currency, before + reward) << "declined, the daily reward pays once";
    Stop();

    // The same day again: nothing.
    PlatformServices::SetClockOffset(30h);
    Launch();
    ASSERT_TRUE(CloseWelcomeBack());
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy());
}

// After more than a day away the welcome-back popup opens alone; the daily reward waits
// behind it, still owed (its day not restarted), and opens once a press closes it.
TEST_F(PopupsByClicks, AfterADayAwayTheDailyRewardOpensOnlyOnceTheWelcomeBackPopupIsClosed) {
    Launch();
    const auto first = Keys::LoadDateTime(Keys::DAILY_REWARD_TIME);
    Stop();
    PlatformServices::SetClockOffset(27h);
    Launch();
    SendWorkersHome();
    ASSERT_TRUE(WaitShown(canvas().offlineExitButton, 2.0f));
    Steps(1.0f);
    EXPECT_TRUE(canvas().offlinePanel->activeInHierarchy());
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy()) << "not stacked on the welcome-back popup";
    EXPECT_EQ(Keys::LoadDateTime(Keys::DAILY_REWARD_TIME), first) << "closed now, the next start still owes it";

    ASSERT_TRUE(Click(canvas().offlineExitButton));
    Step();
    EXPECT_FALSE(canvas().offlinePanel->activeInHierarchy());
    ASSERT_TRUE(canvas().dailyRewardPanel->activeInHierarchy());
    EXPECT_GE(*Keys::LoadDateTime(Keys::DAILY_REWARD_TIME), *first + 27h);

    const BigNumber reward = BridgeDataManager::instance->dailyRewardMultiplier[canvas().FindLastBridgeIndex()];
    const BigNumber before = game().currency;
    ASSERT_TRUE(WaitShown(canvas().dailyRewardExitButton, 2.0f));
    ASSERT_TRUE(Click(canvas().dailyRewardExitButton));
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy());
    EXPECT_EQ(game().currency, before + reward);
}

TEST_F(PopupsByClicks, AWatchedDailyRewardPaysThreeTimesAndNothingOnOpening) {
    Launch();
    Stop();
    PlatformServices::SetClockOffset(25h);
    Launch();
    ASSERT_TRUE(CloseWelcomeBack());
    SendWorkersHome();
    Steps(2.0f);  // the rewarded ad loads
    ASSERT_TRUE(canvas().dailyRewardPanel->activeInHierarchy());
    const BigNumber reward = BridgeDataManager::instance->dailyRewardMultiplier[canvas().FindLastBridgeIndex()];
    const BigNumber before = game().currency;
    ASSERT_TRUE(Click(canvas().dailyRewardActivateWatchVideoButton));
    ASSERT_TRUE(WatchAdToTheEnd());
    EXPECT_EQ(game().currency, before + reward * 3.0f);
    EXPECT_FALSE(canvas().dailyRewardPanel->activeInHierarchy());
}

// ---- Team done ----

TEST_F(PopupsByClicks, RedFinishingInTimeEarnsFiveDiamondsAndClaimingGivesBlueItsSmallBonus) {
    Launch();
    game().diamonds = 0;
    ASSERT_GT(game().RemainingRedTeamTime(), 0.0f);
    BridgeSegmentManager::instance->areaDoneFlagRed = true;  // the girders are all welded
    ASSERT_TRUE(WaitShown(canvas().teamDoneScreen, 0.5f));
    EXPECT_EQ(game().diamonds, 5);
    EXPECT_EQ(Text(canvas().diamondsCurrent), "5");
    EXPECT_EQ(Text(canvas().teamNameText), "METAL TEAM DONE!");
    EXPECT_EQ(canvas().teamNameText->GetComponent<UiText>()->color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(canvas().teamDoneBonusGrayout->activeInHierarchy()) << "in time: the bonus is not greyed";
    EXPECT_FALSE(canvas().teamDoneBonusGrayoutHint->activeInHierarchy());

    ASSERT_TRUE(Click(canvas().teamDoneClaimBonusButton));
    EXPECT_FALSE(canvas().teamDoneScreen->activeInHierarchy());
    EXPECT_FLOAT_EQ(game().blueTeamSpeedMod, 0.2f);
    EXPECT_FLOAT_EQ(game().redTeamSpeedMod, 0.0f);
}

TEST_F(PopupsByClicks, BlueFinishingLateEarnsNothingAndAWatchedAdGivesYellowTheBigBonus) {
    Launch();
    Steps(2.0f);  // the rewarded ad loads
    game().diamonds = 0;
    canvas().isTeamDoneAlertRedShown = true;  // the girders were finished before
    game().blueTeamRewardTimer = game().currentTeamTimers[1] * 60.0f;  // blue's time is up
    BridgeSegmentManager::instance->areaDoneFlagBlue = true;
    ASSERT_TRUE(WaitShown(canvas().teamDoneScreen, 0.5f));
    EXPECT_EQ(game().diamonds, 0);
    EXPECT_EQ(Text(canvas().teamNameText), "CONCRETE TEAM DONE!");
    EXPECT_TRUE(canvas().teamDoneBonusGrayout->activeInHierarchy());

    ASSERT_TRUE(Click(canvas().teamDoneWatchAdButton));
    ASSERT_TRUE(WatchAdToTheEnd());
    EXPECT_FALSE(canvas().teamDoneScreen->activeInHierarchy());
    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.5f);
}

// ---- The ending ----

TEST_F(PopupsByClicks, AFinishedBridgeWithANextBridgeShowsTheEndingButtonThatOpensIt) {
    Launch(2);  // M_Bridge: Harbour Bridge follows
    canvas().isTeamDoneAlertRedShown = true;
    canvas().isTeamDoneAlertBlueShown = true;
    BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    segments.areaDoneFlagRed = segments.areaDoneFlagBlue = segments.areaDoneFlagYellow = true;
    ASSERT_TRUE(WaitShown(canvas().endingButton, 0.5f));
    EXPECT_TRUE(canvas().endingBridgeCompletedMessage->activeInHierarchy());
    EXPECT_TRUE(canvas().endingButtonFastElements[0]->activeInHierarchy()) << "finished in time";
    EXPECT_FALSE(canvas().endingButtonLateElements[0]->activeInHierarchy());
    EXPECT_FALSE(canvas().completionTrackingRoot->activeInHierarchy());
    EXPECT_FALSE(canvas().teamDoneScreen->activeInHierarchy()) << "no completion screen for yellow";
    EXPECT_TRUE(Log::RecentContains("CONFETTI"));

    // The rating prompt asks first; then the ending button opens the next bridge.
    if (canvas().rateUsPanel->activeInHierarchy()) {
        canvas().rateUsPanel->SetActive(false);
    }
    ASSERT_TRUE(Click(canvas().endingButton));
    Step();
    EXPECT_EQ(BridgeGameManager::instance->levelIndex, 3);
}

TEST_F(PopupsByClicks, TheLastBridgeEndsWithTheCompletedMessageOnly) {
    Launch(kHarbourBridge);
    canvas().isTeamDoneAlertRedShown = true;
    canvas().isTeamDoneAlertBlueShown = true;
    BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    segments.areaDoneFlagRed = segments.areaDoneFlagBlue = segments.areaDoneFlagYellow = true;
    ASSERT_TRUE(WaitShown(canvas().endingBridgeCompletedMessage, 0.5f));
    EXPECT_FALSE(canvas().endingButton->activeInHierarchy());
}

// ---- The lunch break ----

TEST_F(PopupsByClicks, ALunchBreakEndsAfterFiveToThirteenTapsOnTheSandwich) {
    Launch();
    SendWorkersHome();
    GameObject* sandwich = canvas().sandwichSprite;
    const BigNumber twoSegments = BridgeDataManager::instance->GetMoneyPerSegmentReward() * 2.0f;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        canvas().ActivateBreakTime();
        Step();
        EXPECT_FLOAT_EQ(sandwich->GetComponent<UiImage>()->fillAmount, 1.0f);

        // A tap beside the sandwich eats nothing.
        const BigNumber before = game().currency;
        testing::TapAt(*engine, {20.0f, 900.0f});
        EXPECT_EQ(game().currency, before);

        const glm::vec2 centre = sandwich->GetComponent<UiRect>()->ScreenRect().Center();
        int taps = 0;
        float fill = 1.0f;
        while (canvas().breakTimePanel->activeInHierarchy() && taps < 20) {
            testing::TapAt(*engine, centre);
            ++taps;
            const float left = sandwich->GetComponent<UiImage>()->fillAmount;
            EXPECT_LT(left, fill) << "every tap takes a bite";
            fill = left;
        }
        EXPECT_FALSE(canvas().breakTimePanel->activeInHierarchy());
        EXPECT_GE(taps, 5);
        EXPECT_LE(taps, 13);
        EXPECT_EQ(game().currency, before + twoSegments * static_cast<float>(taps));
    }
}

// A full-screen ad over the break catches the taps: the sandwich under it stays whole.
TEST_F(PopupsByClicks, ATapOnAnAdOverTheLunchBreakEatsNothing) {
    Launch();
    SendWorkersHome();
    canvas().ActivateBreakTime();
    Step();
    GameObject* sandwich = canvas().sandwichSprite;
    const glm::vec2 centre = sandwich->GetComponent<UiRect>()->ScreenRect().Center();

    for (int frame = 0; frame < 600 && !house().IsReady(AdFormat::Interstitial); ++frame) Step();
    ASSERT_TRUE(house().IsReady(AdFormat::Interstitial));
    AdManager::instance->ShowInterstitial();
    Step();
    ASSERT_TRUE(house().IsShowing());

    const BigNumber before = game().currency;
    testing::TapAt(*engine, centre);
    EXPECT_EQ(game().currency, before);
    EXPECT_FLOAT_EQ(sandwich->GetComponent<UiImage>()->fillAmount, 1.0f);

    while (!house().closeButton->activeInHierarchy()) Step();
    ASSERT_TRUE(Click(house().closeButton));
    Step();
    ASSERT_FALSE(house().IsShowing());
    testing::TapAt(*engine, centre);
    EXPECT_LT(sandwich->GetComponent<UiImage>()->fillAmount, 1.0f) << "the ad gone, a tap takes a bite";
}

// ---- The completion tracker's medal after a restart ----

TEST_F(PopupsByClicks, TheMedalOfARunOutTimerStaysPlainAfterARestart) {
    Launch();
    EXPECT_TRUE(canvas().medalGold);
    game().redTeamRewardTimer = game().currentTeamTimers[0] * 60.0f - 0.01f;
    Steps(0.1f);
    ASSERT_FALSE(canvas().medalGold) << "red's time ran out before its girders were done";
    Stop();

    Launch();
    Step();
    EXPECT_FALSE(canvas().medalGold) << "still plain after the restart";
    EXPECT_EQ(canvas().completionAwardImage->GetComponent<UiImage>()->sprite, canvas().completionAwardBasicSprite);

    // Red then finishes with blue's time left: gold again, as before a restart.
    BridgeSegmentManager::instance->areaDoneFlagRed = true;
    Step();
    EXPECT_TRUE(canvas().medalGold);
    canvas().teamDoneScreen->SetActive(false);
    Stop();
    Launch();
    Step();
    EXPECT_TRUE(canvas().medalGold);
}

}  // namespace
}  // namespace bw
