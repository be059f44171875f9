// The shop and the managers on the real Park Bridge scene: the refresh enables what the player
// can take (diamond-priced entries by their cost, entries taken once disabled, the watch button
// only with an ad ready), the time warps show the offline rate of 5, 15 and 30 minutes, the
// unlimited entry shows "∞", the manager screens follow ownership, and the open popup gets the
// finance manager's extra half at once.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/sandbox_store.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"
#include "ui/shop_entries.h"

namespace bw {
namespace {

// Runs the shop tests on one scene, loaded afresh for each of them. A test changes the game or
// grants an entry, calls RefreshShopPanel where a field was written directly, and reads buttons,
// labels and sprites through the static helpers. The helpers dereference the component they look
// up, so the object passed in must carry it.
class ShopScene : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the bodies can use canvas() and
    // game() without checking that the engine came up.
    void SetUp() override {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, 1, 9));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        engine->Frame();
        engine->Frame();
        ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    }
    void TearDown() override {
        if (engine) engine->Shutdown();
    }
    void Seconds(float seconds) {
        // Converts seconds to frames at 60 per second. Adding 0.5 before the cast rounds to the
        // nearest frame where a plain cast would drop the fraction: 2.0 gives 120.5 and so 120
        // frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) engine->Frame();
    }

    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    static bool TakesPresses(const GameObject* object) { return object->GetComponent<UiButton>()->IsInteractable(); }
    static std::string Text(const GameObject* label) { return label->GetComponent<UiText>()->Text(); }
    static std::string Sprite(const GameObject* picture) { return picture->GetComponent<UiImage>()->sprite; }

    std::unique_ptr<Engine> engine;
};

TEST_F(ShopScene, DiamondPricedEntriesTakePressesExactlyWhenTheyAreAffordable) {
    // Checked first and fatally, because the loop below would pass without testing anything on an
    // empty list.
    ASSERT_EQ(canvas().shopDiamondBuyButtonCount, 7) << "three time warps and four boosts are collected";
    // The pairs 14 and 15, and 39 and 40, are one diamond apart, so they catch a comparison that
    // is off by one: an entry costing 15 must refuse at 14 and accept at 15.
    for (int diamonds : {0, 14, 15, 39, 40, 1000}) {
        game().diamonds = diamonds;
        // The diamonds were written straight to the field, so the buttons still show the previous
        // amount until this refresh.
        canvas().RefreshShopPanel();
        for (const ShopDiamondBuyData* entry : canvas().shopDiamondBuyButtons) {
            EXPECT_EQ(TakesPresses(entry->button), diamonds >= entry->diamondCost)
                << entry->gameObject()->name << " at " << diamonds;
        }
    }
}

TEST_F(ShopScene, TimeWarpsShowTheOfflineRateOfFiveFifteenAndThirtyMinutes) {
    // With a multiplier of 2, five minutes give 300 * 2 = 600 segments, fifteen give 900 * 2 =
    // 1800 and thirty give 1800 * 2 = 3600. A value other than 1 shows that the multiplier really
    // enters the result.
    game().offlineEarnCubesPerSecondMultiplier = 2.0f;
    canvas().RefreshShopPanel();
    const BigNumber perSegment = BridgeDataManager::instance->GetMoneyPerSegmentReward();
    EXPECT_EQ(Text(canvas().timeWarpGain1), (perSegment * 600.0f).GetString());
    EXPECT_EQ(Text(canvas().timeWarpGain2), (perSegment * 1800.0f).GetString());
    EXPECT_EQ(Text(canvas().timeWarpGain3), (perSegment * 3600.0f).GetString());
}

TEST_F(ShopScene, UnlimitedDiamondsShowInfinityAndDisableItselfAndNoAds) {
    // Granting refreshes the shop by itself: the checks that follow run without a frame or a call
    // to RefreshShopPanel.
    ASSERT_TRUE(BridgeCanvasMain::GrantStoreEntry("unlimited_diamonds"));
    EXPECT_EQ(Text(canvas().diamondsCurrent), "∞");
    EXPECT_FALSE(TakesPresses(canvas().infiniteDiamondsButton));
    EXPECT_FALSE(TakesPresses(canvas().noAdsButton));
    // The cash bonus is still on offer after the first grant, so its disabling below can only come
    // from its own grant.
    EXPECT_TRUE(TakesPresses(canvas().permanentCashBonusButton));
    ASSERT_TRUE(BridgeCanvasMain::GrantStoreEntry("double_cash"));
    EXPECT_FALSE(TakesPresses(canvas().permanentCashBonusButton));
    EXPECT_TRUE(canvas().eventPermanentCashDoubleBonus->activeInHierarchy());
    EXPECT_TRUE(BridgeCanvasMain::OwnsStoreEntry("unlimited_diamonds"));
    EXPECT_FALSE(BridgeCanvasMain::OwnsStoreEntry("diamonds_40")) << "packs are never owned";
    // A name that matches no entry is answered with false.
    EXPECT_FALSE(BridgeCanvasMain::GrantStoreEntry("gold_bars"));
}

TEST_F(ShopScene, ManagerScreensAndTopBarFollowOwnership) {
    EXPECT_EQ(Sprite(canvas().constructionManagerMainButtonImage), "plus");
    canvas().OpenConstructionManagerScreen();
    EXPECT_TRUE(canvas().buyConstructionManagerButton->activeInHierarchy());
    EXPECT_EQ(Sprite(canvas().constructionManagerScreenIcon), "plus");
    // One call sets the ownership flag, closes the screen and changes the top bar picture, all
    // checked without a frame in between.
    canvas().BuyNewConstructionManagerSubscription();
    EXPECT_TRUE(game().constructionManagerActive);
    EXPECT_FALSE(canvas().constructionManagerScreen->activeInHierarchy());
    EXPECT_EQ(Sprite(canvas().constructionManagerMainButtonImage), "check");
    // The two managers have separate flags, so buying one must leave the other's picture at
    // "plus".
    EXPECT_EQ(Sprite(canvas().financeManagerMainButtonImage), "plus");
    // The screen is opened a second time because its button and icon are chosen from ownership
    // when it opens.
    canvas().OpenConstructionManagerScreen();
    EXPECT_FALSE(canvas().buyConstructionManagerButton->activeInHierarchy());
    EXPECT_EQ(Sprite(canvas().constructionManagerScreenIcon), "check");
}

TEST_F(ShopScene, TheOpenGiftBoxGetsTheFinanceManagersHalfAndItsDiamondsPayOnIt) {
    game().diamonds = 10;
    canvas().OnEventButtonPressedFlyingCash();
    ASSERT_TRUE(canvas().giftboxActivationPanel->activeInHierarchy());
    // Gift and balance are copied before the manager is bought, since the purchase changes both.
    const BigNumber gift = canvas().flyingCashReward;
    const BigNumber before = game().currency;
    game().BuyFinanceManager();
    const BigNumber boosted = gift * 1.5f;
    // Only the extra half is paid at this point. With a gift of 1000, the balance rises by 500 and
    // the stored reward becomes 1500.
    EXPECT_EQ(game().currency - before, boosted - gift);
    EXPECT_EQ(canvas().flyingCashReward, boosted);

    // "+" two thirds in yellow, counting up, then a green boosted amount back at its size.
    GameObject* label = canvas().giftboxCashAward;
    // Two thirds of the boosted amount is the gift before the boost, 1500 * 2 / 3 = 1000, so the
    // count starts from the figure the player was already looking at.
    EXPECT_EQ(Text(label), "+" + (boosted * 0.6666667f).GetString());
    EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().textYellow);
    // Long enough for the count and the scaling to finish, so the checks below see the resting
    // state.
    Seconds(2.0f);
    EXPECT_EQ(Text(label), "+" + boosted.GetString());
    EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().headerGreen);
    EXPECT_EQ(label->localScale(), glm::vec3(1.0f));

    // Measured afresh, so the half that was already credited does not enter the difference.
    const BigNumber beforeDiamonds = game().currency;
    canvas().OnGiftboxDiamondBonusPressed();
    // The factor applies to the boosted reward: with a gift of 1000 the bonus pays 1500 * 5 =
    // 7500, not 5000.
    EXPECT_EQ(game().currency - beforeDiamonds, boosted * 5.0f);
}

TEST_F(ShopScene, AMalformedCatalogueOrAnUnknownEntrySellsNothing) {
    SandboxStore& store = *SandboxStore::instance;
    testing::TempDirectory folder("bw-shop-catalogue");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadCatalogue opens it.
    std::ofstream(folder.Path() / "products.json") << R"({"products": [{"entry": "no_ads", "id": "x", "price": 3}]})";
    store.LoadCatalogue(folder.Path() / "products.json");
    EXPECT_FALSE(store.IsReady());
    // The error must name the entry by its index and the field by its name, so a bad catalogue can
    // be corrected from the message alone.
    EXPECT_NE(store.catalogueError.find("products[0].price"), std::string::npos) << store.catalogueError;
    canvas().RefreshShopPanel();
    for (const ShopProductButton* product : canvas().shopProductButtons) {
        // With no catalogue there is no price to show, so the labels fall back to a dash and the
        // buttons take no presses.
        EXPECT_EQ(Text(product->priceText), "-") << product->entry;
        EXPECT_FALSE(TakesPresses(product->gameObject())) << product->entry;
    }
    EXPECT_FALSE(TakesPresses(canvas().restorePurchasesButton));

    // A good catalogue is loaded again so that the purchase below fails because of the unknown
    // entry and not because the store is unready.
    store.LoadCatalogue(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "store_products.json");
    ASSERT_TRUE(store.IsReady());
    StorePurchaseResult answer;
    // The callback writes into a local by reference, so the variable has to outlive the frame that
    // runs before the answer is read.
    store.Purchase("gold_bars", [&answer](const StorePurchaseResult& result) { answer = result; });
    EXPECT_FALSE(store.dialog->activeInHierarchy());
    engine->Frame();
    EXPECT_EQ(answer.outcome, StorePurchaseOutcome::Failed);
    EXPECT_EQ(answer.entry, "gold_bars");
    // A refused purchase must also clear the pending state, or the store would go on reporting a
    // purchase under way.
    EXPECT_FALSE(store.IsPurchasing());
}

// The counterpart of the gift box test: the extra half belongs to an open popup, so with none open
// the balance must stay exactly as it was.
TEST_F(ShopScene, WithNoPopupOpenTakingTheFinanceManagerCreditsNothing) {
    const BigNumber before = game().currency;
    game().BuyFinanceManager();
    EXPECT_EQ(game().currency, before);
}

}  // namespace
}  // namespace bw
