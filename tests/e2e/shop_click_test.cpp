// The shop, the managers and the sandbox store played by clicks alone on a fresh Park Bridge
// with the shipped settings: 150 diamonds bought in the store's confirmation dialog, then a
// 15-diamond boost; a purchase cancelled in the dialog, one the store cancels and one it fails
// grant nothing; the finance manager taken while the return-to-game popup opened (the player
// came back from the store's sheet to time away) pays the popup's extra half at once.

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "services/adapters/sandbox_store.h"
#include "services/store_ledger.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

class ShopByClicks : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 33);
        options.memoryStore = false;
        options.dataDirectory = dataDir.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        Step();
        ASSERT_NE(BridgeCanvasMain::instance, nullptr);
        ASSERT_NE(SandboxStore::instance, nullptr);
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    void Step() { testing::StepFrame(*engine); }
    void Steps(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) Step();
    }
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }

    // What the sandbox store answers to a confirmed purchase from now on.
    void StoreAnswers(const char* outcome) {
        std::ofstream(dataDir.Path() / "house_ads.json")
            << R"({"store": {"outcome": ")" << outcome << R"(", "failureCode": 6, "answerSeconds": 0.3}})";
    }

    // Buys a shop tile: the tile, then the store dialog's Buy, then the store's answer.
    void BuyTile(const char* tile) {
        ASSERT_TRUE(canvas().shopScreen->activeInHierarchy() || Click(canvas().shopButton));
        ASSERT_TRUE(Click(canvas().shopScreen->Find(std::string("Panel/") + tile))) << tile;
        ASSERT_TRUE(store().dialog->activeInHierarchy());
        ASSERT_TRUE(Click(store().buyButton));
        Steps(0.5f);
    }

    // Transactions recorded in the preference store.
    static int RecordedTransactions() {
        int count = 0;
        const std::string prefix = std::string(Keys::PREFIX) + StoreLedger::kKeyPrefix;
        PreferenceStore::Current().ForEach([&](const std::string& key, const PreferenceValue&) {
            if (key.rfind(prefix, 0) == 0) ++count;
        });
        return count;
    }

    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    SandboxStore& store() { return *SandboxStore::instance; }
    static std::string Text(const GameObject* label) { return label->GetComponent<UiText>()->Text(); }

    testing::TempDirectory dataDir{"bw-shop-click"};
    std::unique_ptr<Engine> engine;
};

TEST_F(ShopByClicks, OneHundredFiftyDiamondsFromTheStoreThenAFifteenDiamondBoost) {
    ASSERT_EQ(game().diamonds, 0);
    ASSERT_TRUE(Click(canvas().shopButton));
    ASSERT_TRUE(canvas().shopScreen->activeInHierarchy());
    GameObject* speedX2 = canvas().shopScreen->Find("Panel/SpeedX2");
    EXPECT_FALSE(speedX2->GetComponent<UiButton>()->IsInteractable()) << "no diamonds yet";
    EXPECT_EQ(Text(canvas().shopScreen->Find("Panel/Diamonds150/Strip/Price")), "2.99") << "the store's price";

    ASSERT_TRUE(Click(canvas().shopScreen->Find("Panel/Diamonds150")));
    ASSERT_TRUE(store().dialog->activeInHierarchy());
    EXPECT_EQ(Text(store().questionText), "Buy 150 diamonds for 2.99?");
    ASSERT_TRUE(Click(store().buyButton));
    EXPECT_FALSE(store().dialog->activeInHierarchy());
    EXPECT_EQ(game().diamonds, 0) << "nothing before the store answers";
    Steps(0.5f);
    EXPECT_EQ(game().diamonds, 150);
    EXPECT_EQ(Keys::LoadInt(Keys::DIAMONDS, 0), 150) << "saved with the grant";
    EXPECT_EQ(RecordedTransactions(), 1);
    EXPECT_EQ(Text(canvas().diamondsCurrent), "150");

    ASSERT_TRUE(canvas().shopScreen->activeInHierarchy()) << "the shop stays open after a pack";
    ASSERT_TRUE(Click(speedX2)) << "15 diamonds are enough now";
    EXPECT_EQ(game().diamonds, 135);
    EXPECT_NEAR(game().workerSpeedDoubleTimer, 3600.0f, 1.0f);
    EXPECT_FALSE(canvas().shopScreen->activeInHierarchy()) << "a boost closes the shop";
    Step();
    EXPECT_TRUE(canvas().eventBoughtSpeedBonus->activeInHierarchy());
    EXPECT_EQ(RecordedTransactions(), 1);
}

TEST_F(ShopByClicks, CancelledAndFailedPurchasesGrantNothing) {
    // Cancelled in the dialog.
    ASSERT_TRUE(Click(canvas().shopButton));
    ASSERT_TRUE(Click(canvas().shopScreen->Find("Panel/Diamonds40")));
    ASSERT_TRUE(Click(store().cancelButton));
    Steps(0.5f);
    EXPECT_EQ(game().diamonds, 0);

    // Cancelled in the store's own sheet, and failed.
    Log::ClearRecent();
    StoreAnswers("cancel");
    BuyTile("Diamonds40");
    StoreAnswers("fail");
    BuyTile("NoAds");
    EXPECT_EQ(game().diamonds, 0);
    EXPECT_FALSE(game().noAds);
    EXPECT_TRUE(Log::RecentContains("the purchase of diamonds_40 was cancelled"));
    EXPECT_TRUE(Log::RecentContains("the purchase of no_ads failed with code 6"));
    EXPECT_EQ(RecordedTransactions(), 0);
    EXPECT_TRUE(store().dialog && !store().dialog->activeInHierarchy());

    // The same entry then goes through once the store pays.
    StoreAnswers("pay");
    BuyTile("NoAds");
    EXPECT_TRUE(game().noAds);
    EXPECT_FALSE(canvas().noAdsButton->GetComponent<UiButton>()->IsInteractable()) << "taken once, shown disabled";
    EXPECT_EQ(RecordedTransactions(), 1);
}

TEST_F(ShopByClicks, TheFinanceManagerTakenWhileTheOfflinePopupIsOpen) {
    ASSERT_TRUE(Click(canvas().financeManagerMainButton));
    ASSERT_TRUE(canvas().financeManagerScreen->activeInHierarchy());
    ASSERT_TRUE(Click(canvas().buyFinanceManagerButton));
    ASSERT_TRUE(store().dialog->activeInHierarchy());

    // In the store's sheet the game is paused; the player comes back an hour later.
    SceneManager::BroadcastApplicationPause(true);
    Keys::SaveDateTime(Keys::TIMESTAMP, std::chrono::system_clock::now() - std::chrono::hours(1));
    SceneManager::BroadcastApplicationPause(false);
    Step();
    ASSERT_TRUE(canvas().offlinePanel->activeInHierarchy());
    const BigNumber stored = canvas().unpausedScreenAmount;
    ASSERT_GT(stored, BigNumber());
    const BigNumber before = game().currency;

    ASSERT_TRUE(Click(store().buyButton)) << "the store's dialog is above every popup";
    Steps(0.5f);
    ASSERT_TRUE(game().financeManagerActive);
    EXPECT_FALSE(canvas().financeManagerScreen->activeInHierarchy());
    EXPECT_TRUE(canvas().offlinePanel->activeInHierarchy()) << "the popup stays open";
    const BigNumber boosted = stored * 1.5f;
    EXPECT_EQ(game().currency - before, boosted - stored) << "the extra half at once";
    EXPECT_EQ(canvas().unpausedScreenAmount, stored) << "the popup's own rewards still pay on its amount";

    // The amount label counts up to the boosted amount and turns green (once the popup shows
    // its amount; the gift box's label is checked in canvas_managers_test).
    Steps(2.0f);
    if (GameObject* label = canvas().offlinePanel->Find("Panel/CashAward")) {
        EXPECT_EQ(Text(label), "+" + boosted.GetString());
        EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().headerGreen);
        EXPECT_EQ(label->localScale(), glm::vec3(1.0f));
    }
    EXPECT_EQ(canvas().financeManagerMainButtonImage->GetComponent<UiImage>()->sprite, "check");
    EXPECT_EQ(RecordedTransactions(), 1);

    // Opened again, the screen shows the manager hired and no take button.
    canvas().offlinePanel->SetActive(false);
    ASSERT_TRUE(Click(canvas().financeManagerMainButton));
    EXPECT_FALSE(canvas().buyFinanceManagerButton->activeInHierarchy());
    EXPECT_EQ(canvas().financeManagerScreenIcon->GetComponent<UiImage>()->sprite, "check");
}

TEST_F(ShopByClicks, AVideoWatchedFromTheShopPaysFiveDiamondsAndClosesIt) {
    while (!AdManager::instance->IsRewardedVideoReady()) Step();
    ASSERT_TRUE(Click(canvas().shopButton));
    EXPECT_EQ(Text(canvas().shopScreen->Find("Panel/FreeDiamonds/Counter/Text")), "0/5");
    ASSERT_TRUE(Click(canvas().watchAdGetDiamondsButton));
    HouseAdNetwork& house = *HouseAdNetwork::instance;
    ASSERT_TRUE(house.IsShowing());
    while (!house.closeButton->activeInHierarchy()) Step();
    ASSERT_TRUE(Click(house.closeButton));
    Steps(house.settings.rewardDelaySeconds + 0.2f);
    EXPECT_EQ(game().diamonds, 5);
    EXPECT_FALSE(canvas().shopScreen->activeInHierarchy());
    ASSERT_TRUE(Click(canvas().shopButton));
    EXPECT_EQ(Text(canvas().shopScreen->Find("Panel/FreeDiamonds/Counter/Text")), "1/5") << "the video counts";
}

TEST_F(ShopByClicks, RestoringPurchasesHandsBackAPermanentEntryOnly) {
    BuyTile("DoubleCash");
    BuyTile("Diamonds40");
    ASSERT_TRUE(game().permanentDoubleCashBonusActive);
    ASSERT_EQ(game().diamonds, 40);
    // Progress reset on this device; the store still knows the purchase.
    game().permanentDoubleCashBonusActive = false;
    canvas().RefreshShopPanel();
    ASSERT_TRUE(Click(canvas().restorePurchasesButton));
    Steps(0.2f);
    EXPECT_TRUE(game().permanentDoubleCashBonusActive);
    EXPECT_TRUE(Keys::LoadBool(Keys::SHOP_DOUBLE_CASH, false));
    EXPECT_EQ(game().diamonds, 40) << "a diamond pack is not restored";
    EXPECT_EQ(RecordedTransactions(), 2) << "the restore reuses the purchase's transaction";
    // A second restore has nothing to hand back.
    ASSERT_TRUE(Click(canvas().restorePurchasesButton));
    Steps(0.2f);
    EXPECT_EQ(game().diamonds, 40);
    EXPECT_EQ(RecordedTransactions(), 2);
}

// The restore button answers the press: what came back, then its own words again.
TEST_F(ShopByClicks, RestoringPurchasesSaysWhetherTheAccountHadAny) {
    ASSERT_TRUE(Click(canvas().shopButton));
    GameObject* label = canvas().restorePurchasesButton->Find("Label");
    ASSERT_EQ(Text(label), "Restore purchases");
    ASSERT_TRUE(Click(canvas().restorePurchasesButton));
    Steps(1.2f);
    EXPECT_EQ(Text(label), "Nothing to restore");
    Steps(3.0f);
    EXPECT_EQ(Text(label), "Restore purchases");

    BuyTile("NoAds");
    ASSERT_TRUE(game().noAds);
    ASSERT_TRUE(Click(canvas().restorePurchasesButton));
    Steps(1.2f);
    EXPECT_EQ(Text(label), "Purchases restored");
    Steps(3.0f);
    EXPECT_EQ(Text(label), "Restore purchases");
}

}  // namespace
}  // namespace bw
