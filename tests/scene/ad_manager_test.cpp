// The ad manager over the real house-ad network: start-up with and without the no-ads flag,
// the reload back-off after failures, what a shown ad does, and the reward dispatch by AdType.

#include <functional>
#include <vector>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"
#include "ui/canvas_widgets.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

// Plays the ad manager and the house network in fixed steps of a sixtieth of a second, so waits of
// minutes pass in game time and come out the same on each run. The network's fill and failure
// rates are set by the tests, and its request counters show when the manager asked for an ad. The
// reward tests skip the network: they set the requested ad type and call the manager's reward
// handler directly. Times are compared with a tolerance of two and a half steps, because a request
// is only noticed once its frame has ended.
constexpr float kStep = 1.0f / 60.0f;

// Starts each test with a loaded bridge on which the first load of both formats has already
// failed. The retry counters therefore stand at 1, and a first reload is pending about 2 seconds
// ahead.
class AdManagerTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame(kStep);  // the network starts, loads and (unfilled) fails at once
        game().eventDelay = 1.0e6f;  // no random offers
    }

    // Game times at which the network was asked for a load of the format, from now until
    // `seconds` have passed.
    std::vector<float> LoadTimes(AdFormat format, float seconds) {
        // Polls the request counter after each frame and notes the time whenever it has changed.
        // Requests made before the call are not listed, and two within one frame would give a
        // single entry.
        std::vector<float> times;
        const int index = format == AdFormat::Rewarded ? 0 : 1;
        int seen = house().loadRequests[index];
        const float end = Time::time + seconds;
        while (Time::time < end) {
            Frame(kStep);
            if (house().loadRequests[index] != seen) {
                seen = house().loadRequests[index];
                times.push_back(Time::time);
            }
        }
        return times;
    }

    // Turns n times into n - 1 waits: 2, 6, 14 gives 4, 8. With fewer than two times the result is
    // empty.
    static std::vector<float> Gaps(const std::vector<float>& times) {
        std::vector<float> gaps;
        for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }
};

// ---- Start-up ----

TEST_F(AdManagerTest, StartingTheNetworkLoadsBothFormatsAndShowsAWhiteBanner) {
    EXPECT_TRUE(ads().initialized);
    EXPECT_TRUE(house().IsInitialized());
    EXPECT_GE(house().loadRequests[0], 1);
    EXPECT_GE(house().loadRequests[1], 1);
    EXPECT_TRUE(house().IsBannerShown());
    EXPECT_FLOAT_EQ(ads().BannerHeight(), house().bannerHeight);
    EXPECT_TRUE(Log::RecentContains("ad units set up"));
}

TEST_F(AdManagerTest, WithNoAdsStoredNothingIsLoadedAndNoBannerIsMadeUntilAnAdIsAskedFor) {
    // The fixture has already started the game without the flag. The scene is dropped, the flag
    // stored and the bridge loaded again, so that the flag is there when the new manager starts.
    SceneManager::Reset();
    Keys::SaveBool(Keys::NO_ADS, true);
    LoadBridge(1);
    // Each load would now succeed, so an ad that is not ready means that none was asked for.
    house().settings.rewarded.fillRate = 1.0f;
    Frames(5, kStep);
    EXPECT_TRUE(ads().initialized);
    EXPECT_EQ(house().loadRequests[0], 0);
    EXPECT_EQ(house().loadRequests[1], 0);
    EXPECT_FALSE(house().IsBannerShown());
    EXPECT_FALSE(ads().IsRewardedVideoReady());

    ads().ShowRewarded();  // no ad ready: it asks for one and shows nothing
    EXPECT_EQ(house().loadRequests[0], 1);
    EXPECT_FALSE(house().IsShowing());
    // The load asked for by ShowRewarded is filled on the next frame. The ad is then only ready;
    // it takes another call to show it.
    Frame(kStep);
    EXPECT_TRUE(ads().IsRewardedVideoReady());
}

// ---- The back-off ----

TEST_F(AdManagerTest, RewardedLoadFailuresDoubleTheWaitUpToOneMinuteAndASuccessStartsAgain) {
    // The first load failed in the first frame; the reloads follow at 2, 4, 8, ... seconds.
    const std::vector<float> gaps = Gaps(LoadTimes(AdFormat::Rewarded, 2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 1.0f));
    // The reloads fall at about 2, 6, 14, 30, 62, 126, 190 and 254 seconds, inside a window of
    // 255. Eight times give seven gaps, and the first wait of 2 seconds is not among them.
    const std::vector<float> expected = {4, 8, 16, 32, 64, 64, 64};
    ASSERT_EQ(gaps.size(), expected.size());
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], expected[i], 2.5f * kStep) << i;
    // The limit is on the wait, not on the counter: the counter goes on rising while the wait
    // stays at 64 seconds.
    EXPECT_GE(ads().rewardRetryAttempt, 8);

    // A fill: the counter starts again, and the next failure waits 2 seconds.
    house().settings.rewarded.fillRate = 1.0f;
    // The longest wait is 64 seconds, so 65 are enough for the pending reload to come and be
    // filled.
    Frames(static_cast<int>(65.0f / kStep), kStep);
    ASSERT_TRUE(ads().IsRewardedVideoReady());
    EXPECT_EQ(ads().rewardRetryAttempt, 0);
    EXPECT_TRUE(Log::RecentContains("Loaded Reward Event rewarded"));

    // Set before the ad is closed, so that the reload which follows the closing fails and starts a
    // new series of waits.
    house().settings.rewarded.fillRate = 0.0f;
    ads().adType = AdType::ShopSpeed;
    ads().ShowRewarded();
    Frame(kStep);
    const int loads = house().loadRequests[0];
    const float closed = Time::time;
    house().Skip();  // closed: the next ad is asked for at once, and does not fill
    EXPECT_EQ(house().loadRequests[0], loads + 1);
    // The request made on closing came before this call and is not listed. Its failure brings
    // reloads after about 2 and 6 seconds; the next would come at 14, outside the window of 7.
    const std::vector<float> after = LoadTimes(AdFormat::Rewarded, 7.0f);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0] - closed, 2.0f, 2.5f * kStep);
    EXPECT_NEAR(after[1] - after[0], 4.0f, 2.5f * kStep);
}

TEST_F(AdManagerTest, InterstitialLoadAndDisplayFailuresShareOneCounter) {
    const int attemptsBefore = ads().interRetryAttempt;  // the first load failed
    ASSERT_EQ(attemptsBefore, 1);
    const float called = Time::time;
    // The handlers are called directly, with no load or show behind them. They raise the counter
    // from 1 to 2 and 3, which gives waits of 4 and 8 seconds.
    ads().OnInterstitialFailedEvent();
    ads().OnInterstitialDisplayFailedEvent();  // the third failure in a row: 8 seconds
    EXPECT_EQ(ads().interRetryAttempt, 3);
    // A new failure does not cancel a reload already pending, so three arrive. They fail too, but
    // the first of them to do so waits 16 seconds, well past this window.
    const std::vector<float> times = LoadTimes(AdFormat::Interstitial, 8.5f);
    // The pending reloads of the first two failures come too, after about 2 and 4 seconds.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - called, 4.0f, 2.5f * kStep);
    EXPECT_NEAR(times[2] - called, 8.0f, 2.5f * kStep);
}

TEST_F(AdManagerTest, AClosedRewardedAdIsReloadedAtOnceAndADisplayFailureToo) {
    MakeRewardedAdReady();
    house().settings.rewarded.displayFailureRate = 1.0f;
    // Rewarded ads differ from interstitials here: a display failure leads to an immediate reload
    // and does not raise the counter.
    const int attempts = ads().rewardRetryAttempt;
    const int loads = house().loadRequests[0];
    ads().ShowRewarded();
    EXPECT_FALSE(house().IsShowing());
    Frame(kStep);  // the network reports the failure on its next frame
    EXPECT_EQ(house().loadRequests[0], loads + 1) << "reloaded at once";
    EXPECT_EQ(ads().rewardRetryAttempt, attempts) << "the failure count is untouched";
}

// ---- Showing ----

TEST_F(AdManagerTest, ARewardedAdSkippedBeforeTheEndOfItsCountdownEarnsNothing) {
    MakeRewardedAdReady();
    ads().adType = AdType::FreeDiamonds;
    const int diamonds = game().diamonds;
    ads().ShowRewarded();
    ASSERT_TRUE(house().IsShowing());
    EXPECT_FALSE(house().CanClose());
    Frames(60, kStep);
    EXPECT_FALSE(house().Close()) << "no close control before the end of the countdown";
    // Skip ends the ad even during the countdown, where Close refuses, and the reward is lost.
    house().Skip();
    // Two more seconds are played because a reward may arrive some time after the ad has gone.
    Frames(120, kStep);
    EXPECT_FALSE(house().IsShowing());
    EXPECT_EQ(game().diamonds, diamonds);
    EXPECT_EQ(ads().rewardsDispatched, 0);
}

TEST_F(AdManagerTest, ARewardedAdWatchedToItsEndRewardsAfterTheDelayEvenWhenClosedAtOnce) {
    MakeRewardedAdReady();
    house().settings.rewardDelaySeconds = 0.5f;
    ads().adType = AdType::FreeDiamonds;
    const int diamonds = game().diamonds;
    ads().ShowRewarded();
    // The cast drops a part of a frame, and the two extra frames make sure that the countdown is
    // really over before Close is tried.
    Frames(static_cast<int>(house().settings.rewarded.countdownSeconds / kStep) + 2, kStep);
    ASSERT_TRUE(house().Close());
    EXPECT_EQ(game().diamonds, diamonds) << "the reward arrives after its delay";
    // The delay of half a second is 30 frames, so 40 carry the game past it although the ad is
    // already closed.
    Frames(40, kStep);
    EXPECT_EQ(game().diamonds, diamonds + 5);
    EXPECT_EQ(ads().rewardsDispatched, 1);
}

// ---- The reward dispatch ----

struct DispatchCase {
    AdType type;
    const char* rewardName;  // null: no action and no report
    // Prepares the state that the reward needs; null when the type needs none.
    std::function<void()> arrange;
    // Null for the types without an action; the loop then expects money and diamonds to have
    // stayed at zero.
    std::function<void()> check;
};

// Delivers a reward as if an ad of the given type had been watched. No ad is loaded or shown, so
// only the manager's choice of handler and its effect are tested.
class RewardDispatch : public AdManagerTest {
protected:
    void Dispatch(AdType type) {
        ads().adType = type;
        ads().OnRewardedVideoRecievedRewardEvent();
    }
};

TEST_F(RewardDispatch, EveryAdTypeReachesItsHandlerAndTheOnesWithoutActionDoNothing) {
    const BigNumber perSegment = BigNumber(1000);
    auto shown = [](GameObject* panel) { return CanvasWidgets::IsShown(panel); };
    // One row for each ad type. The loop clears the money before a row is arranged, so the
    // expected amounts are the full reward: 700 tripled is 2100, and 400 tripled is 1200.
    const std::vector<DispatchCase> cases = {
        {AdType::Unpaused, "ReturnedToGameX3",
         [&] {
             canvas().unpausedScreenAmount = BigNumber(700);
             canvas().offlinePanel->SetActive(true);
         },
         [&] {
             EXPECT_EQ(game().currency, BigNumber(2100));
             EXPECT_FALSE(shown(canvas().offlinePanel));
             EXPECT_FLOAT_EQ(game().lastAdTime, Time::time);
         }},
        {AdType::LevelUp, "LevelUpX3",
         [&] {
             canvas().levelUpScreenAmountCurrency = BigNumber(400);
             canvas().levelUpPanel->SetActive(true);
         },
         [&] {
             EXPECT_EQ(game().currency, BigNumber(1200));
             EXPECT_FALSE(shown(canvas().levelUpPanel));
         }},
        {AdType::EventCash, "EventCash", [&] { game().ActivateEventButtonDoubleCash(); },
         [&] {
             // Watching the ad uses up the offer that the arrange step made: the event starts and
             // its button goes.
             EXPECT_TRUE(game().doubleCashEventActive);
             EXPECT_FALSE(game().doubleCashEventButtonActive);
             EXPECT_FLOAT_EQ(game().lastAdTime, Time::time);
         }},
        {AdType::EventPower, "EventPower", [&] { game().ActivateEventButtonDoublePower(); },
         [&] {
             EXPECT_TRUE(game().doublePowerEventActive);
             EXPECT_FALSE(game().doublePowerEventButtonActive);
         }},
        {AdType::EventSpeed, "EventSpeed", [&] { game().ActivateEventButtonDoubleSpeed(); },
         [&] {
             EXPECT_TRUE(game().doubleSpeedEventActive);
             EXPECT_FALSE(game().doubleSpeedEventButtonActive);
         }},
        {AdType::FlyingCash, "FlyingCash",
         [&] {
             game().ActivateEventButtonFlyingFood();
             canvas().giftboxActivationPanel->SetActive(true);
         },
         [&] {
             // The gift's own credit and the watched amount: twice money per segment x 30.
             EXPECT_EQ(game().currency, perSegment * 60.0f);
             EXPECT_FALSE(game().flyingFoodEventButtonActive);
             EXPECT_FALSE(shown(canvas().giftboxActivationPanel));
         }},
        {AdType::AdCash, "AdCash", nullptr,
         [&] {
             EXPECT_TRUE(game().doubleCashAdActive);
             // 300 seconds is the length of a first watch. The loop clears the active flag
             // beforehand, because a watch while the bonus runs gives a longer time.
             EXPECT_FLOAT_EQ(data().doubleCashAdDuration, 300.0f);
             EXPECT_FALSE(game().doubleCashAdButtonActive);
         }},
        {AdType::ShopSpeed, nullptr, nullptr, nullptr},
        {AdType::DailyReward, "DailyReward", [&] { canvas().dailyRewardPanel->SetActive(true); },
         [&] {
             // Three times the daily reward of the furthest finished location; the popup closes.
             EXPECT_EQ(game().currency, data().dailyRewardMultiplier[canvas().FindLastBridgeIndex()] * 3.0f);
             EXPECT_FALSE(shown(canvas().dailyRewardPanel));
         }},
        {AdType::ToyQualityUpgrade, nullptr, nullptr, nullptr},
        {AdType::SpeedUpgrade, nullptr, nullptr, nullptr},
        {AdType::MachineUpgrade, nullptr, nullptr, nullptr},
        {AdType::TeamDoneRed, "TeamDoneRed", nullptr,
         [&] {
             // The reward for a finished team speeds up another one: red gives blue 0.5, blue
             // gives yellow, and yellow gives red. The sum shows that the remaining two got
             // nothing.
             EXPECT_FLOAT_EQ(game().blueTeamSpeedMod, 0.5f);
             EXPECT_FLOAT_EQ(game().redTeamSpeedMod + game().yellowTeamSpeedMod, 0.0f);
         }},
        {AdType::TeamDoneBlue, "TeamDoneBlue", nullptr,
         [&] {
             EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.5f);
             EXPECT_FLOAT_EQ(game().redTeamSpeedMod + game().blueTeamSpeedMod, 0.0f);
         }},
        {AdType::TeamDoneYellow, "TeamDoneYellow", nullptr,
         [&] {
             EXPECT_FLOAT_EQ(game().redTeamSpeedMod, 0.5f);
             EXPECT_FLOAT_EQ(game().blueTeamSpeedMod + game().yellowTeamSpeedMod, 0.0f);
         }},
        {AdType::FreeDiamonds, "FreeDiamonds", nullptr,
         [&] {
             EXPECT_EQ(game().diamonds, 5);
             EXPECT_EQ(canvas().diamondsCurrentText, "5");
         }},
    };
    // A new ad type without a row here fails at this point instead of going untested.
    ASSERT_EQ(cases.size(), static_cast<size_t>(kAdTypeCount));
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(AdTypeName(c.type));
        // The table is indexed by the numeric value of the type, so a row out of place would pay
        // the reward of another type.
        ASSERT_EQ(AdManager::RewardTable()[static_cast<int>(c.type)].type, c.type) << "the table is in value order";
        // All rows run in one scene, so what the previous reward left behind is cleared first. The
        // log is emptied as well, or an earlier report would satisfy the searches below.
        game().currency = BigNumber();
        game().diamonds = 0;
        game().adRewardCounter = 0;
        game().lastAdTime = 0.0f;
        game().redTeamSpeedMod = game().blueTeamSpeedMod = game().yellowTeamSpeedMod = 0.0f;
        game().doubleCashEventActive = game().doublePowerEventActive = game().doubleSpeedEventActive = false;
        game().doubleCashAdActive = false;
        Log::ClearRecent();
        // Runs after the clearing, which would otherwise wipe out flags that the arrange step has
        // just set.
        if (c.arrange) c.arrange();

        Dispatch(c.type);

        if (c.check) {
            c.check();
        } else {
            EXPECT_EQ(game().currency, BigNumber());
            EXPECT_EQ(game().diamonds, 0);
        }
        EXPECT_EQ(Log::RecentContains("reward_type"), c.rewardName != nullptr);
        if (c.rewardName) {
            EXPECT_TRUE(Log::RecentContains(c.rewardName));
        }
        // Whatever the type, the reward counts toward the ad-reward counter.
        EXPECT_EQ(game().adRewardCounter, 1);
        EXPECT_TRUE(Log::RecentContains("Shown Reward Event"));
    }
}

TEST_F(RewardDispatch, TheCounterStopsAtFiveAndTwoRewardsRepeatTheLastRequest) {
    game().adRewardCounter = 4;
    Dispatch(AdType::FreeDiamonds);
    ads().OnRewardedVideoRecievedRewardEvent();  // no new request: the same type again
    // The counter goes from 4 to 5 and stays there on the second reward, while the diamonds are
    // paid both times: 5 + 5 = 10.
    EXPECT_EQ(game().adRewardCounter, 5);
    EXPECT_EQ(game().diamonds, 10);
    EXPECT_EQ(ads().adType, AdType::FreeDiamonds) << "never reset";
}

TEST_F(RewardDispatch, AFirstAdCashRunsFiveMinutesAndOffersItselfAgainOnceAnAdIsReady) {
    Dispatch(AdType::AdCash);
    EXPECT_TRUE(game().doubleCashAdActive);
    EXPECT_FALSE(game().doubleCashAdButtonBonusReceived);
    EXPECT_FALSE(game().doubleCashAdButtonActive) << "no ad is ready yet";
    Frames(10, kStep);
    EXPECT_FALSE(game().doubleCashAdButtonActive);

    MakeRewardedAdReady();
    // The offer is made by the game's own frame update, so it appears one frame after the ad is
    // ready and carries that frame's time.
    Frame(kStep);
    EXPECT_TRUE(game().doubleCashAdButtonActive) << "offered again as soon as an ad is ready";
    EXPECT_FLOAT_EQ(game().doubleCashAdButtonTime, Time::time);

    // The second watch while it runs: 1200 seconds from now, and no further offer.
    Dispatch(AdType::AdCash);
    // The new length replaces the old one and is not added to it: 1200, not 1500. The start time
    // moves to now as well.
    EXPECT_FLOAT_EQ(data().doubleCashAdDuration, 1200.0f);
    EXPECT_TRUE(game().doubleCashAdButtonBonusReceived);
    EXPECT_FLOAT_EQ(game().doubleCashAdTime, Time::time);
    // Dispatch does not show the ad made ready above, so the offer does not stay away because that
    // ad was watched.
    Frames(30, kStep);
    EXPECT_FALSE(game().doubleCashAdButtonActive);
}

}  // namespace
}  // namespace bw::testing
