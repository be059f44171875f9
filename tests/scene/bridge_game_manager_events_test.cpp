// Timed offers and bonuses: the random scheduler, expiry strictly after start + duration, the
// ad double cash, and the boosts bought with diamonds.

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

// Frames of a quarter second keep the game clock exact.
constexpr float kStep = 0.25f;

// Each test starts on bridge 1, one frame in, with the scheduler put off so that only the offers a
// test starts itself can appear.
class GameManagerEvents : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame(kStep);
        // The delay counts from lastEventTime, so both are set together. A thousand seconds
        // outlasts the longest frame here, 480 s.
        game().eventDelay = 1000.0f;  // no scheduled offers unless a test asks for them
        game().lastEventTime = Time::time;
    }

    // Lets the scheduler run in the next frame.
    void ScheduleNow() {
        // A zero delay together with a last event one second in the past makes the scheduler due
        // at the next frame. Setting only one of them would leave the other's old value in the
        // sum.
        game().eventDelay = 0.0f;
        game().lastEventTime = Time::time - 1.0f;
    }

    int OffersShown() {
        // Each flag adds 0 or 1, so the sum is the number of offers up. The ad double cash has its
        // own flag and is not counted.
        return game().doubleCashEventButtonActive + game().doubleSpeedEventButtonActive +
               game().doublePowerEventButtonActive + game().flyingFoodEventButtonActive;
    }
};

TEST_F(GameManagerEvents, WithoutARewardedAdNoOfferIsMadeButTheSchedulerKeepsTrying) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Every attempt has to be armed again, because the run before it moved lastEventTime
        // forward.
        ScheduleNow();
        Frame(kStep);
        // The time moves although no offer appears, which shows that the scheduler did run and
        // began a new wait.
        EXPECT_FLOAT_EQ(game().lastEventTime, Time::time);
    }
    EXPECT_EQ(OffersShown(), 0);
    EXPECT_FALSE(game().doubleCashAdButtonActive);
}

// A seed whose draws, in the scheduler's order, give: first index 2, its delay redraw, a
// second draw taken (below 50), second index 2 again.
uint32_t SeedForRepeatedSecondDraw() {
    // Tries seeds in turn until one gives the wanted draws. The delay draw's value is ignored, but
    // it must still be made, or the coin and the second index would be read from the wrong place
    // in the sequence.
    for (uint32_t seed = 1;; ++seed) {
        Random::Seed(seed);
        const int first = Random::Range(0, 4);
        Random::Range(15.0f, 45.0f);
        const int coin = Random::Range(0, 100);
        const int second = Random::Range(0, 4);
        if (first == 2 && coin < 50 && second == 2) {
            return seed;
        }
    }
}

TEST_F(GameManagerEvents, ASecondDrawEqualToTheFirstTakesTheNextIndex) {
    MakeRewardedAdReady();
    ScheduleNow();
    game().doubleCashAdActive = true;  // keeps the ad double-cash offer out of the way
    // The search leaves the generator in a used state, so the seed it found is set afresh here,
    // after everything else is prepared and right before the frame that makes the draws.
    Random::Seed(SeedForRepeatedSecondDraw());
    Frame(kStep);

    EXPECT_TRUE(game().doublePowerEventButtonActive);
    EXPECT_TRUE(game().flyingFoodEventButtonActive);  // (2 + 1) mod 4
    // Exactly two offers: index 2 is the power offer and index 3 the flying gift, so the repeated
    // draw neither collapsed into one offer nor added a third.
    EXPECT_EQ(OffersShown(), 2);
    EXPECT_GE(game().eventDelay, 15.0f);
    EXPECT_LE(game().eventDelay, 45.0f);
}

TEST_F(GameManagerEvents, AnOfferIsShownFirstInItsRowAndNotRepeatedWhileItsBonusRuns) {
    MakeRewardedAdReady();
    game().StartEventWithIndex(1);
    EXPECT_TRUE(game().doubleSpeedEventButtonActive);
    EXPECT_EQ(Find("Canvas/EventRow/Speed")->SiblingIndex(), 0);

    // The offer is taken down by hand while its bonus starts, so a true flag at the end could only
    // come from the second StartEventWithIndex call.
    game().doubleSpeedEventButtonActive = false;
    game().ActivateEventDoubleSpeed(0);
    EXPECT_EQ(Find("Canvas/EventRow/SpeedActive")->SiblingIndex(), 0);
    game().StartEventWithIndex(1);
    EXPECT_FALSE(game().doubleSpeedEventButtonActive);
}

// One timed offer or bonus: how to start it, the flag that says it is running and its length in
// seconds. The member pointer lets one test body read a different flag for each case.
struct ExpiryCase {
    const char* name;
    void (*start)(BridgeGameManager&);
    bool BridgeGameManager::*flag;
    float duration;
};

class Expiry : public GameManagerEvents, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(Expiry, EndsOnlyOnceTheClockIsStrictlyPastStartPlusDuration) {
    const ExpiryCase& c = GetParam();
    MakeRewardedAdReady();
    c.start(game());
    // Stops here if the start did nothing, since the final check for a false flag would then pass
    // without any expiry.
    ASSERT_TRUE(game().*c.flag);
    // An ad double cash that is already running blocks its offer, and the far-off time is there to
    // keep it running through the longest case.
    game().doubleCashAdActive = true;  // no ad double-cash offer in between
    game().doubleCashAdTime = 1.0e6f;

    // A single frame covers the whole duration, so the clock lands on the limit itself. For a 7 s
    // offer the flag still holds at start + 7 and is gone at start + 7.25.
    Frame(c.duration);  // exactly start + duration
    EXPECT_TRUE(game().*c.flag);
    Frame(kStep);
    EXPECT_FALSE(game().*c.flag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Expiry,
    ::testing::Values(
        ExpiryCase{"CashOffer", [](BridgeGameManager& g) { g.ActivateEventButtonDoubleCash(); },
                   &BridgeGameManager::doubleCashEventButtonActive, 7.0f},
        ExpiryCase{"SpeedOffer", [](BridgeGameManager& g) { g.ActivateEventButtonDoubleSpeed(); },
                   &BridgeGameManager::doubleSpeedEventButtonActive, 7.0f},
        ExpiryCase{"FlyingGift", [](BridgeGameManager& g) { g.ActivateEventButtonFlyingFood(); },
                   &BridgeGameManager::flyingFoodEventButtonActive, 20.0f},
        ExpiryCase{"PowerBonus", [](BridgeGameManager& g) { g.ActivateEventDoublePower(0); },
                   &BridgeGameManager::doublePowerEventActive, 10.0f},
        ExpiryCase{"CashBonusWithTwoMinutesAndTheManager",
                   [](BridgeGameManager& g) {
                       // The manager is set before the bonus starts, so that it is already in
                       // force when the 480 s length applies.
                       g.constructionManagerActive = true;
                       g.ActivateEventDoubleCash(2);
                   },
                   &BridgeGameManager::doubleCashEventActive, 480.0f}),
    [](const ::testing::TestParamInfo<ExpiryCase>& info) { return info.param.name; });

TEST_F(GameManagerEvents, ASpeedOfferStaysHiddenWhileABoughtSpeedBoostRunsAndStillTimesOut) {
    MakeRewardedAdReady();
    game().workerSpeedQuadrupleTimer = 100.0f;
    game().ActivateEventButtonDoubleSpeed();
    EXPECT_TRUE(game().doubleSpeedEventButtonActive);
    // Being active and being visible are separate: the bought boost only hides the button, and the
    // offer shows again once that timer reads zero.
    EXPECT_FALSE(game().ValidToShowSpeedEventButton());
    game().workerSpeedQuadrupleTimer = 0.0f;
    EXPECT_TRUE(game().ValidToShowSpeedEventButton());
    // Put back so that the offer times out while hidden. 100 s outlasts the 7.25 s that follow.
    game().workerSpeedQuadrupleTimer = 100.0f;

    Frame(7.0f);
    Frame(kStep);
    EXPECT_FALSE(game().doubleSpeedEventButtonActive);
}

TEST_F(GameManagerEvents, TheAdDoubleCashIsOfferedAgainTheFrameAfterItTimesOut) {
    MakeRewardedAdReady();
    Frame(kStep);
    ASSERT_TRUE(game().doubleCashAdButtonActive);
    // Set by hand, so that finding it false later shows that the expiry clears it along with the
    // button flag.
    game().doubleCashAdButtonBonusReceived = true;

    Frame(7.0f);
    EXPECT_TRUE(game().doubleCashAdButtonActive);
    Frame(kStep);  // offered before the expiry step, so it ends here
    EXPECT_FALSE(game().doubleCashAdButtonActive);
    EXPECT_FALSE(game().doubleCashAdButtonBonusReceived);
    // The offer step of the previous frame still saw the old offer active, so only this frame can
    // make a new one, with a new start time.
    Frame(kStep);
    EXPECT_TRUE(game().doubleCashAdButtonActive);
    EXPECT_FLOAT_EQ(game().doubleCashAdButtonTime, Time::time);
}

TEST_F(GameManagerEvents, TheAdDoubleCashIsNotShownWithThePermanentBonus) {
    game().ActivateAdDoubleCash();
    EXPECT_TRUE(game().ValidToShowDoubleCashAd());
    // Visibility is worked out at each call, so an offer already made disappears as soon as the
    // permanent bonus is owned.
    game().permanentDoubleCashBonusActive = true;
    EXPECT_FALSE(game().ValidToShowDoubleCashAd());
}

// ---- Boosts bought with diamonds ----

TEST_F(GameManagerEvents, BuyingOneBoostEndsTheOtherOfItsKindAndStacksWithItself) {
    game().diamonds = 100;
    // A running X4 timer is planted so that the X2 purchase has something to end.
    game().workerPowerQuadrupleTimer = 100.0f;
    // The arguments are the price in diamonds and the length in seconds: 100 - 30 leaves 70.
    game().BuySuperWorkerPowerX2(30, 3600);
    EXPECT_FLOAT_EQ(game().workerPowerQuadrupleTimer, 0.0f);
    EXPECT_FLOAT_EQ(game().workerPowerDoubleTimer, 3600.0f);
    EXPECT_EQ(game().diamonds, 70);
    EXPECT_EQ(Find("Canvas/EventRow/BoughtPower")->SiblingIndex(), 0);

    // The same boost adds its time to what is left, 3600 + 3600 = 7200, and brings the diamonds to
    // 40.
    game().BuySuperWorkerPowerX2(30, 3600);
    EXPECT_FLOAT_EQ(game().workerPowerDoubleTimer, 7200.0f);

    // The X4 boost is bought first and then ended by the X2 one. Both are paid for, 40 - 10 - 10 =
    // 20, and the ended boost's seconds are not carried over.
    game().BuySuperWorkerSpeedX4(10, 60);
    game().BuySuperWorkerSpeedX2(10, 30);
    EXPECT_FLOAT_EQ(game().workerSpeedQuadrupleTimer, 0.0f);
    EXPECT_FLOAT_EQ(game().workerSpeedDoubleTimer, 30.0f);
    EXPECT_EQ(game().diamonds, 20);
}

TEST_F(GameManagerEvents, ABoostCostingMoreDiamondsThanOwnedChangesNothing) {
    // One diamond short of the price of 15. The X2 timer must survive too, so the price has to be
    // checked before the other boost is ended.
    game().diamonds = 14;
    game().workerPowerDoubleTimer = 50.0f;
    game().BuySuperWorkerPowerX4(15, 3600);
    EXPECT_EQ(game().diamonds, 14);
    EXPECT_FLOAT_EQ(game().workerPowerDoubleTimer, 50.0f);
    EXPECT_FLOAT_EQ(game().workerPowerQuadrupleTimer, 0.0f);
}

TEST_F(GameManagerEvents, ATimeWarpPaysOfflineEarningsAtOnce) {
    SceneManager::LoadScene(2);  // money per segment 2,000
    Frame(kStep);
    game().diamonds = 20;
    game().currency = BigNumber();
    game().financeManagerActive = true;  // no finance factor on a time warp
    // Pays 2,000 x 900 s = 1,800,000 straight into the balance and takes 15 of the 20 diamonds.
    game().BuyTimeWarp(15, 900);
    EXPECT_EQ(game().currency, BigNumber(1800000));
    EXPECT_EQ(game().diamonds, 5);

    // The 5 diamonds left do not cover 15, so the second warp pays nothing.
    game().BuyTimeWarp(15, 900);
    EXPECT_EQ(game().currency, BigNumber(1800000));
}

TEST_F(GameManagerEvents, TheFlyingGiftPaysThirtySegmentRewards) {
    game().currency = BigNumber();
    game().ActivateEventFlyingFood();
    // Bridge 1 pays 1,000 per segment, and 1,000 x 30 = 30,000.
    EXPECT_EQ(game().currency, BigNumber(30000));
}

}  // namespace
}  // namespace bw::testing
