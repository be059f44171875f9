// The player's purchases and the lunch-break taps, and the scripted player's choice, on the
// game-state fixture's bridge.

#include "game/auto_player.h"
#include "game/bridge_player_actions.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Actions = BridgePlayerActions;
using Upgrade = BridgePlayerActions::Upgrade;
using Keys = BridgeSaveLoadManager;

// Drives the purchase rules as a player would: set a balance, ask CanBuy, call Buy, then check the
// level, the money left, the worker count and the tutorial flags. Start must come first in a test,
// because it loads the bridge whose managers the other calls work on and runs its first frame. The
// same fixture covers the taps that empty the lunch-break sandwich and the scripted player, which
// spends through the same costs.
class PlayerActions : public GameSceneTest {
protected:
    void Start(int bridge) {
        LoadBridge(bridge);
        Frame();
    }
    GameObject& BreakPanel() { return *canvas().breakTimePanel; }
};

TEST_F(PlayerActions, ABalanceExactlyAtTheCostBuysAndLeavesZero) {
    Start(3);
    const BigNumber cost = Actions::Cost(Upgrade::Power, WorkerColor::BLUE);
    const BigNumber counted = game().levelUpCounter;
    // The balance equals the cost to the last unit, so a strict comparison in the purchase check
    // would refuse it.
    game().currency = cost;
    ASSERT_TRUE(Actions::CanBuy(Upgrade::Power, WorkerColor::BLUE));

    EXPECT_TRUE(Actions::Buy(Upgrade::Power, WorkerColor::BLUE));
    EXPECT_EQ(game().workerLevelPowerBlue, 2);
    EXPECT_EQ(game().currency, BigNumber());
    // A purchase is not income: the level-up progress does not move.
    EXPECT_EQ(game().levelUpCounter, counted);
}

TEST_F(PlayerActions, AShortBalanceBuysNothing) {
    Start(3);
    // One unit short of the cost. Buy has to refuse by itself here, since nothing makes a caller
    // ask CanBuy first.
    game().currency = Actions::Cost(Upgrade::Gain, WorkerColor::RED) - BigNumber(1);
    EXPECT_FALSE(Actions::CanBuy(Upgrade::Gain, WorkerColor::RED));
    EXPECT_FALSE(Actions::Buy(Upgrade::Gain, WorkerColor::RED));
    EXPECT_EQ(game().globalLevelGain, 1);
}

TEST_F(PlayerActions, EachUpgradeStopsAtItsLimit) {
    struct Case {
        Upgrade upgrade;
        WorkerColor color;
        int* level;
        int limit;  // the handler's own guard
    };
    Start(1);
    const int bridgeMax = data().GetMaxLevelPower(0);
    const int lastMax = data().workerUpgradeMaxLevelPower.back();
    // The two limits must differ, or the rows below could not tell which of them stopped a
    // purchase.
    ASSERT_LT(bridgeMax, lastMax);
    const Case cases[] = {
        {Upgrade::Power, WorkerColor::RED, &game().workerLevelPowerRed, bridgeMax},    // this bridge's entry
        {Upgrade::Power, WorkerColor::BLUE, &game().workerLevelPowerBlue, lastMax},    // the table's last
        {Upgrade::Power, WorkerColor::YELLOW, &game().workerLevelPowerYellow, lastMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WorkerColorName(c.color));
        // The balance is refilled for each team, so a refusal at the limit cannot be down to a
        // lack of money.
        game().currency = BigNumber("1g");
        *c.level = c.limit - 1;
        EXPECT_TRUE(Actions::Buy(c.upgrade, c.color));
        EXPECT_EQ(*c.level, c.limit);
        EXPECT_FALSE(Actions::Buy(c.upgrade, c.color));
        EXPECT_EQ(*c.level, c.limit);
        // The button itself stops at this bridge's maximum.
        EXPECT_FALSE(Actions::CanBuy(c.upgrade, c.color));
    }
}

TEST_F(PlayerActions, ATeamWhoseAreaIsDoneCannotBeUpgraded) {
    Start(3);
    game().currency = BigNumber("1g");
    // Finishing a team's area closes that team's own upgrades and leaves the other teams' open.
    // Speed stays on sale even when asked for with red, because its level is shared by all teams.
    BridgeSegmentManager::instance->areaDoneFlagRed = true;
    EXPECT_FALSE(Actions::CanBuy(Upgrade::Critical, WorkerColor::RED));
    EXPECT_TRUE(Actions::CanBuy(Upgrade::Critical, WorkerColor::BLUE));
    EXPECT_TRUE(Actions::CanBuy(Upgrade::Speed, WorkerColor::RED));
}

TEST_F(PlayerActions, BuyingWorkersAddsThemAndWalksTheTutorialToItsEnd) {
    Start(1);
    game().currency = BigNumber("1g");
    // A finished tutorial would make the later checks of its progress pass for the wrong reason.
    ASSERT_FALSE(tutorial().isTutorialDone);

    EXPECT_TRUE(Actions::Buy(Upgrade::WorkerNumber, WorkerColor::RED));
    EXPECT_EQ(game().workerLevelWorkerNumberRed, 1);
    EXPECT_EQ(workers().WorkerCount(WorkerColor::RED), 1);
    EXPECT_TRUE(tutorial().isRedWorkerBought);
    // The step is also written to the store at once, so it survives leaving the game halfway
    // through the tutorial.
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_RED_WORKER, false));

    EXPECT_TRUE(Actions::Buy(Upgrade::WorkerNumber, WorkerColor::BLUE));
    EXPECT_TRUE(tutorial().isBlueWorkerBought);
    // Two of the three teams are not enough; the tutorial ends with the yellow purchase below.
    EXPECT_FALSE(tutorial().isTutorialDone);

    EXPECT_TRUE(Actions::Buy(Upgrade::WorkerNumber, WorkerColor::YELLOW));
    EXPECT_EQ(workers().WorkerCount(WorkerColor::YELLOW), 1);
    EXPECT_TRUE(tutorial().isYellowWorkerBought);
    EXPECT_TRUE(tutorial().isTutorialDone);
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_DONE, false));
    EXPECT_EQ(tutorial().stateIndex, 2);
}

TEST_F(PlayerActions, OffTheTutorialBridgesAWorkerPurchaseLeavesTheTutorialAlone) {
    Start(3);
    game().currency = BigNumber("1g");
    // The purchase itself goes through; only the tutorial's flags must not react to it on this
    // bridge.
    EXPECT_TRUE(Actions::Buy(Upgrade::WorkerNumber, WorkerColor::YELLOW));
    EXPECT_FALSE(tutorial().isYellowWorkerBought);
    EXPECT_FALSE(tutorial().isTutorialDone);
}

TEST_F(PlayerActions, TapsEatTheSandwichInFiveToThirteenBitesEachPayingTwoSegments) {
    Start(3);
    EXPECT_FALSE(Actions::TapLunchBreak());  // no lunch break shown

    // The number of bites varies from one sandwich to the next, so many rounds are played to
    // exercise the range.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        game().currency = BigNumber();
        BreakPanel().SetActive(true);
        // Showing the panel again must bring back a whole sandwich, or each later round would
        // start with what the last one left.
        ASSERT_FLOAT_EQ(Actions::SandwichLeft(), 1.0f);
        int taps = 0;
        // The limit of 20 stops a sandwich that never runs out from hanging the test; the check
        // that the panel has closed then fails.
        while (BreakPanel().activeSelf() && taps < 20) {
            ASSERT_TRUE(Actions::TapLunchBreak());
            ++taps;
        }
        EXPECT_FALSE(BreakPanel().activeSelf());
        EXPECT_GE(taps, 5);
        EXPECT_LE(taps, 13);
        // The balance was reset at the start of the round, so it holds this round's pay alone: 5
        // taps earn 10 segments' reward and 13 taps earn 26.
        EXPECT_EQ(game().currency, data().GetMoneyPerSegmentReward() * (2.0f * static_cast<float>(taps)));
    }
}

TEST_F(PlayerActions, TheScriptedPlayerBuysTheCheapestAffordableUpgrade) {
    Start(3);
    // Affordable: everything; the cheapest is bought first.
    BigNumber cheapest;
    // A new BigNumber is zero and no cost would be below it, so the first cost has to be taken
    // without comparing.
    bool first = true;
    for (const Actions::Choice& choice : Actions::AllUpgrades()) {
        const BigNumber cost = Actions::Cost(choice.upgrade, choice.color);
        if (first || cost < cheapest) cheapest = cost;
        first = false;
    }
    const BigNumber start = BigNumber("1g");
    game().currency = start;
    AutoPlayer* player = GameObject::Create("Player")->AddComponent<AutoPlayer>();
    ASSERT_TRUE(player->BuyCheapest());
    // Compares the money spent, not the upgrade chosen, so the check holds when several upgrades
    // share the lowest cost. The costs were collected before the purchase, which can change them.
    EXPECT_EQ(game().currency, start - cheapest);
    EXPECT_EQ(player->purchasesMade, 1);

    game().currency = BigNumber();
    EXPECT_FALSE(player->BuyCheapest());
    EXPECT_EQ(player->purchasesMade, 1);
}

}  // namespace
}  // namespace bw::testing
