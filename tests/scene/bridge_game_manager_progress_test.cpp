// Payouts with their multipliers, the balance, level-up progress and reward, diamonds and the
// owned shop entries.

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

// The balance is emptied after the first frame, so in these tests it equals what the test itself
// paid in.
class GameManagerProgress : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame();
        game().currency = BigNumber();
    }
};

// One payout on bridge 1, whose plain segment pays 1,000. Each of the four flags doubles it and
// the two factors multiply it, so all four flags give 1,000 x 2 x 2 x 2 x 2 = 16,000.
struct PayoutCase {
    const char* name;
    float multiplier;
    float coinModifier;
    bool permanent, finance, cashEvent, cashAd;
    int expected;
};

class Payout : public GameManagerProgress, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, ScalesMoneyPerSegmentByEveryMultiplier) {
    const PayoutCase& c = GetParam();
    game().remoteConfigCoinModifier = c.coinModifier;
    game().permanentDoubleCashBonusActive = c.permanent;
    game().financeManagerActive = c.finance;
    game().doubleCashEventActive = c.cashEvent;
    game().doubleCashAdActive = c.cashAd;

    // The arguments are the position of the floating amount, the payout factor, whether that
    // amount is shown, and the share of level-up progress. The factor scales money only, the last
    // one progress only.
    game().OnSegmentBuilt({1.0f, 2.0f, 3.0f}, c.multiplier, true, 1.0f);

    EXPECT_EQ(game().currency, BigNumber(c.expected)) << game().currency.GetStringFull();
    // The same scaled sum has to reach the balance, the level-up counter and the floating text, so
    // a multiplier applied to just one of them fails here.
    EXPECT_EQ(game().levelUpCounter, BigNumber(c.expected));
    EXPECT_EQ(canvas().lastFloatingAmount.amount, BigNumber(c.expected));
    EXPECT_EQ(canvas().lastFloatingAmount.position, glm::vec3(1.0f, 2.0f, 3.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Payout,
    ::testing::Values(PayoutCase{"Plain", 1, 1, false, false, false, false, 1000},
                      PayoutCase{"FinanceAndCashEvent", 1, 1, false, true, true, false, 4000},
                      PayoutCase{"AllFourDoublings", 1, 1, true, true, true, true, 16000},
                      PayoutCase{"RemoteCoinModifier", 1, 3.0f, false, false, false, false, 3000},
                      PayoutCase{"AsphaltStepOfAFourLaneBridge", 0.25f, 1, false, false, false, false, 250}),
    [](const ::testing::TestParamInfo<PayoutCase>& info) { return info.param.name; });

TEST_F(GameManagerProgress, AHiddenPayoutIsStillPaid) {
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, false, 1.0f);
    EXPECT_EQ(game().currency, BigNumber(1000));
    // The third argument hides only the floating text, while the money is added as usual.
    EXPECT_EQ(canvas().floatingAmountCount, 0);
}

TEST_F(GameManagerProgress, LevelUpProgressIsHalvedAboveTwiceTheBridgeScale) {
    // 20 rows, 4 lanes: P / (20 + 2 x 4 x 20) = 10 / 180 per girder.
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, true, 1.0f);
    EXPECT_FLOAT_EQ(game().levelUpCounterFloat, 10.0f / 180.0f);

    // Progress adds up from segment to segment, so it is cleared to measure each one alone.
    game().levelUpCounterFloat = 0.0f;
    // The scale of bridge 1 is 10, so level 21 is the first above twice the scale and its progress
    // is halved: 10 / 360.
    game().playerLevel = 21;
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, true, 1.0f);
    EXPECT_FLOAT_EQ(game().levelUpCounterFloat, 10.0f / 360.0f);

    game().levelUpCounterFloat = 0.0f;
    // Level 20 is exactly twice the scale and is not halved. The progress share of 0.5 gives 5 /
    // 180, and the payout factor of 0.25 has no part in it.
    game().playerLevel = 20;
    game().OnSegmentBuilt({0, 0, 0}, 0.25f, true, 0.5f);
    EXPECT_FLOAT_EQ(game().levelUpCounterFloat, 5.0f / 180.0f);
}

TEST_F(GameManagerProgress, TheFirstBuiltSegmentAdvancesTheTutorialOnce) {
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, true, 1.0f);
    // The second segment must leave the tutorial where the first one put it, which is why the
    // index below is 1 and not 2.
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, true, 1.0f);
    EXPECT_TRUE(tutorial().isFirstGirderDone);
    EXPECT_EQ(tutorial().stateIndex, 1);
    // The defaults passed to these loads are the opposite of what is expected, so a key that was
    // not written fails the test.
    EXPECT_EQ(Keys::LoadInt(Keys::TUTORIAL_STATE_INDEX, 0), 1);
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_FIRST_GIRDER, false));
    EXPECT_FALSE(Keys::LoadBool(Keys::TUTORIAL_CAM_FOLLOW, true));
}

TEST_F(GameManagerProgress, TheTutorialIsLeftAloneOnOtherBridges) {
    SceneManager::LoadScene(3);
    Frame();
    game().OnSegmentBuilt({0, 0, 0}, 1.0f, true, 1.0f);
    EXPECT_FALSE(tutorial().isFirstGirderDone);
    EXPECT_EQ(tutorial().stateIndex, 0);
}

TEST_F(GameManagerProgress, ALevelUpNeedsFullProgressAndDiscardsTheRest) {
    // Just short of full: the call must change neither the level nor the balance.
    game().levelUpCounterFloat = 0.99f;
    game().OnLevelUp();
    EXPECT_EQ(game().playerLevel, 1);
    EXPECT_EQ(game().currency, BigNumber());

    // The 0.7 above full progress is dropped and not carried into the next level.
    game().levelUpCounterFloat = 1.7f;
    game().OnLevelUp();
    EXPECT_FLOAT_EQ(game().levelUpCounterFloat, 0.0f);
    EXPECT_EQ(game().playerLevel, 2);
    EXPECT_EQ(Keys::LoadInt(Keys::PLAYER_LEVEL, 0), 2);
    EXPECT_TRUE(Find("Canvas/LevelUpPanel")->activeSelf());
}

// One level-up reward: money per segment times k, where k lies between the two ends of the
// bridge's range at the fraction t. For level 25 on the second bridge t = (25 - 20) / (30 - 20) =
// 0.5, so k = 15 + 0.5 x 5 = 17.5 and the reward is 2,000 x 17.5 = 35,000.
struct RewardCase {
    const char* name;
    int scene;
    int playerLevel;
    bool finance;
    int reward;  // paid by the manager, and once more by the popup
};

// Built on the plain scene fixture because each case loads its own bridge.
class LevelUpReward : public GameSceneTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(LevelUpReward, InterpolatesTheBridgeRangeByThePlayersPlaceInItsLevels) {
    const RewardCase& c = GetParam();
    LoadBridge(c.scene);
    Frame();
    game().currency = BigNumber();
    game().playerLevel = c.playerLevel;
    game().financeManagerActive = c.finance;
    // Exactly full progress is enough for a level-up.
    game().levelUpCounterFloat = 1.0f;

    game().OnLevelUp();

    EXPECT_EQ(canvas().levelUpScreenAmountCurrency, BigNumber(c.reward));
    // The balance started at zero and receives the reward twice, so 6,000 on the popup means
    // 12,000 in the balance.
    EXPECT_EQ(game().currency, BigNumber(2 * c.reward));
    EXPECT_EQ(game().playerLevel, c.playerLevel + 1);
}

// Scales 10, 20, 30, 40; ranges (5, 10), (15, 20), (25, 30); money per segment 1K, 2K, 3K.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelUpReward,
    ::testing::Values(RewardCase{"FirstBridgeLevel4", 1, 4, false, 6000},          // t 0.2, k 6
                      RewardCase{"FirstBridgeLevel4Finance", 1, 4, true, 9000},    // x 1.5
                      RewardCase{"FirstBridgeBeyondItsLevels", 1, 35, false, 10000},  // t clamped to 1
                      RewardCase{"SecondBridgeHalfWay", 2, 25, false, 35000},     // t 0.5, k 17.5
                      RewardCase{"SecondBridgeBelowItsLevels", 2, 3, false, 30000}),  // t clamped to 0
    [](const ::testing::TestParamInfo<RewardCase>& info) { return info.param.name; });

TEST_F(GameManagerProgress, ALevelUpPastTheLastTableEntryReadsTheLastOneAndSaysSo) {
    SceneManager::LoadScene(3);
    Frame();
    // The third bridge normally reads the third and fourth entries as its lower and upper level.
    // Without the fourth, the third stands in for both, which also leaves a zero-width range that
    // must not be divided by.
    data().playerLevelPerGameLevel = {10, 20, 30};  // no entry past the third bridge
    game().currency = BigNumber();
    game().levelUpCounterFloat = 1.0f;
    game().OnLevelUp();
    // lo = hi = 30, so t = 0 and k = 25: 3,000 x 25.
    EXPECT_EQ(canvas().levelUpScreenAmountCurrency, BigNumber(75000));
    // The fallback has to leave a log line naming the table, since the reward alone would not show
    // that an entry is absent.
    EXPECT_TRUE(Log::RecentContains("playerLevelPerGameLevel"));
}

TEST_F(GameManagerProgress, TheBalanceHoldsAtTheLargestValueInsteadOfWrapping) {
    BigNumber nearlyFull;
    nearlyFull.numbersList.fill(999);
    // Every group of three digits is full except the lowest, which has room for 9 more: 990 + 5 =
    // 995 still fits.
    nearlyFull.numbersList[0] = 990;
    game().currency = nearlyFull;
    game().AddCurrency(BigNumber(5));
    EXPECT_EQ(game().currency.numbersList[0], 995);

    // Adding 1,000 carries out of the second group and on through all the full ones above it. The
    // result is then held at 999 in every group, so even the lowest group rises from 995 to 999.
    game().AddCurrency(BigNumber(1000));
    BigNumber largest;
    largest.numbersList.fill(999);
    EXPECT_EQ(game().currency, largest);
}

struct SpendCase {
    const char* name;
    int owned;
    bool unlimited;
    int spent;
    int left;
};

class Spending : public GameManagerProgress, public ::testing::WithParamInterface<SpendCase> {};

// Spending 50 of 30 stops at 0 and not at -20. With unlimited diamonds the count is filled up
// again, whatever was owned or spent.
TEST_P(Spending, NeverGoesBelowZeroAndUnlimitedDiamondsRefill) {
    const SpendCase& c = GetParam();
    game().diamonds = c.owned;
    game().infiniteDiamonds = c.unlimited;
    game().SubtractDiamonds(c.spent);
    EXPECT_EQ(game().diamonds, c.left);
    // Counts above ten million are shown as the infinity sign, so the refilled balance does not
    // appear as a number.
    EXPECT_EQ(canvas().diamondsCurrentText, c.left > 10000000 ? "∞" : std::to_string(c.left));
}

INSTANTIATE_TEST_SUITE_P(Cases, Spending,
                         ::testing::Values(SpendCase{"Some", 30, false, 10, 20}, SpendCase{"Floor", 30, false, 50, 0},
                                           SpendCase{"Unlimited", 3, true, 50, 214748364}),
                         [](const ::testing::TestParamInfo<SpendCase>& info) { return info.param.name; });

TEST_F(GameManagerProgress, OnlyAPackAboveNineHundredNinetyNineThousandIsUnlimited) {
    // The banner must be up at the start, or its absence at the end would prove nothing.
    ASSERT_TRUE(house().IsBannerShown());
    game().GrantDiamonds(1000);
    EXPECT_EQ(game().diamonds, 1000);
    EXPECT_FALSE(game().infiniteDiamonds);
    EXPECT_TRUE(house().IsBannerShown());

    // The large pack also turns ads off, takes the banner down at once and saves both flags. The
    // small pack before it did none of this.
    game().GrantDiamonds(214748364);
    EXPECT_TRUE(game().infiniteDiamonds);
    EXPECT_TRUE(game().noAds);
    EXPECT_FALSE(house().IsBannerShown());
    EXPECT_TRUE(Keys::LoadBool(Keys::INFINITE_DIAMONDS, false));
    EXPECT_TRUE(Keys::LoadBool(Keys::NO_ADS, false));
}

TEST_F(GameManagerProgress, ClaimingTheAdCounterGivesTenDiamonds) {
    game().adRewardCounter = 5;
    game().ClaimAdCounterReward();
    // Claiming empties the counter, and the ten diamonds are already in the store when the call
    // returns.
    EXPECT_EQ(game().adRewardCounter, 0);
    EXPECT_EQ(game().diamonds, 10);
    EXPECT_EQ(Keys::LoadInt(Keys::DIAMONDS, 0), 10);
}

TEST_F(GameManagerProgress, OwnedEntriesAreSavedAtOnceAndShown) {
    game().BuyFinanceManager();
    game().BuyConstructionManager();
    game().BuyPermanentDoubleCashBonus();
    game().BuyNoAds();
    EXPECT_TRUE(canvas().financeManagerIconOwned);
    EXPECT_TRUE(canvas().constructionManagerIconOwned);
    // A clean store means that the purchases were flushed and are not waiting for the next
    // periodic save.
    EXPECT_FALSE(store.IsDirty());

    // Loading the same scene again makes a new manager, so the flags checked below can only have
    // come from the store.
    SceneManager::LoadScene(1);
    Frames(2);  // the scene change, then the new scene's first frame
    EXPECT_TRUE(game().financeManagerActive);
    EXPECT_TRUE(game().constructionManagerActive);
    EXPECT_TRUE(game().permanentDoubleCashBonusActive);
    EXPECT_TRUE(game().noAds);
    EXPECT_TRUE(canvas().financeManagerIconOwned);  // told at the first frame
}

}  // namespace
}  // namespace bw::testing
