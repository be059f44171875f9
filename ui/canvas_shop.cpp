// BridgeCanvasMain: the shop. It lists what the player can take besides upgrades: 5 diamonds
// for a watched ad (with the reward counter toward 10 more), the diamond packs, unlimited
// diamonds, no ads and the permanent double cash (paid with money through the store), and
// the time warps and bought boosts paid with diamonds. Paid entries go through the store
// adapter; what a payment grants goes through the store ledger, which grants each purchase
// exactly once (services/store_ledger.h).

#include <array>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/ui_actions.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/adapters/store_adapter.h"
#include "services/store_ledger.h"
#include "ui/ad_reward_counter_helper.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/shop_entries.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

// What the unlimited-diamonds entry grants (with unlimited diamonds and no ads).
constexpr int kUnlimitedDiamonds = 214748364;

// The restore button's texts and how long it waits for the store, then shows its answer.
constexpr int kRestoreTextID = 426;
constexpr int kRestoredTextID = 440;
constexpr int kNothingToRestoreTextID = 441;
constexpr float kRestoreAnswerSeconds = 1.0f;
constexpr float kRestoreNoteSeconds = 2.5f;

// The diamond packs, by the game's entry name.
constexpr std::array<std::pair<const char*, int>, 4> kDiamondPacks{{
    {"diamonds_40", 40}, {"diamonds_150", 150}, {"diamonds_400", 400}, {"diamonds_1000", 1000}}};

// The store's answer to a purchase the shop or a manager screen started.
void OnStoreAnswer(const StorePurchaseResult& result) {
    switch (result.outcome) {
        case StorePurchaseOutcome::Paid:
            StoreLedger::OnPaid(result, &BridgeCanvasMain::GrantStoreEntry);
            break;
        case StorePurchaseOutcome::Cancelled:
            Log::Infof("store: the purchase of {} was cancelled; nothing is granted", result.entry);
            break;
        case StorePurchaseOutcome::Failed:
            Log::Warningf("store: the purchase of {} failed with code {}; nothing is granted", result.entry,
                          result.failureCode);
            break;
    }
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->RefreshShopPanel();
    }
}

}  // namespace

void BridgeCanvasMain::RegisterShopActions() {
    using Canvas = BridgeCanvasMain;
    auto plain = [](const char* name, void (Canvas::*operation)()) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, UiArgumentKind::None,
                                    [operation](Canvas& canvas, const UiArgument&) { (canvas.*operation)(); });
    };
    plain("OpenShop", &Canvas::OpenShop);
    plain("OnShopWatchAdGetDiamondsPressed", &Canvas::OnShopWatchAdGetDiamondsPressed);
    plain("OnRestorePurchasesPressed", &Canvas::OnRestorePurchasesPressed);
    plain("RefreshShopPanelSoon", &Canvas::RefreshShopPanelSoon);
    plain("OpenFinanceManagerScreen", &Canvas::OpenFinanceManagerScreen);
    plain("OpenConstructionManagerScreen", &Canvas::OpenConstructionManagerScreen);
    ShopDiamondBuyData::RegisterActions();
    ShopProductButton::RegisterActions();
}

void BridgeCanvasMain::CollectShopEntries() {
    shopDiamondBuyButtons.clear();
    shopProductButtons.clear();
    if (shopScreen) {
        shopDiamondBuyButtons = shopScreen->GetComponentsInChildren<ShopDiamondBuyData>(true);
        shopProductButtons = shopScreen->GetComponentsInChildren<ShopProductButton>(true);
    }
    // The manager screens' take buttons show their price too.
    for (GameObject* screen : {financeManagerScreen, constructionManagerScreen}) {
        if (!screen) continue;
        for (ShopProductButton* product : screen->GetComponentsInChildren<ShopProductButton>(true)) {
            shopProductButtons.push_back(product);
        }
    }
    shopDiamondBuyButtonCount = static_cast<int>(shopDiamondBuyButtons.size());
    for (ShopDiamondBuyData* entry : shopDiamondBuyButtons) {
        entry->Init();
    }
}

void BridgeCanvasMain::OpenShop() {
    RefreshShopPanel();
    Widgets::SetShown(shopScreen, true);
    PlayDialogOpenSound();
}

void BridgeCanvasMain::RefreshShopPanel() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;

    // What the time warps earn: the offline rate for 5, 15 and 30 minutes.
    if (game && data) {
        const BigNumber perSegment = data->GetMoneyPerSegmentReward();
        const float rate = game->offlineEarnCubesPerSecondMultiplier;
        Widgets::SetLabel(timeWarpGain1, (perSegment * (rate * 300.0f)).GetString());
        Widgets::SetLabel(timeWarpGain2, (perSegment * (rate * 900.0f)).GetString());
        Widgets::SetLabel(timeWarpGain3, (perSegment * (rate * 1800.0f)).GetString());
    }

    // Entries taken once stay visible and refuse presses.
    Widgets::SetInteractable(noAdsButton, game && !game->noAds);
    Widgets::SetInteractable(permanentCashBonusButton, game && !game->permanentDoubleCashBonusActive);
    Widgets::SetInteractable(infiniteDiamondsButton, game && !game->infiniteDiamonds);

    Widgets::SetInteractable(watchAdGetDiamondsButton, AdManager::instance && AdManager::instance->IsRewardedVideoReady());

    for (ShopDiamondBuyData* entry : shopDiamondBuyButtons) {
        Widgets::SetInteractable(entry->button, game && game->diamonds >= entry->diamondCost);
    }

    // Prices as the store shows them; without a store nothing paid can be taken.
    const StoreAdapter* store = StoreAdapter::Current();
    for (ShopProductButton* product : shopProductButtons) {
        const std::string price = store ? store->PriceText(product->entry) : std::string();
        Widgets::SetLabel(product->priceText, price.empty() ? "-" : price);
        if (price.empty()) Widgets::SetInteractable(product->gameObject(), false);
    }
    Widgets::SetInteractable(restorePurchasesButton, store && store->IsReady());

    if (shopScreen) {
        if (AdRewardCounterHelper* counter = shopScreen->GetComponentInChildren<AdRewardCounterHelper>(true)) {
            counter->Refresh();
        }
    }
    UpdateDiamonds();
}

// The reward counter's claim button: its own handler claims after the scene's bindings ran,
// so the shop refreshes on the next frame, with the claimed diamonds.
void BridgeCanvasMain::RefreshShopPanelSoon() {
    StartRoutine([](BridgeCanvasMain* canvas) -> Routine {
        co_await NextFrame();
        canvas->RefreshShopPanel();
    }(this));
}

// ---- Diamonds for an ad ----

void BridgeCanvasMain::OnShopWatchAdGetDiamondsPressed() {
    AdManager* ads = AdManager::instance;
    if (!ads) return;
    ads->adType = AdType::FreeDiamonds;
    ads->ShowRewarded();
}

// ---- Entries paid with diamonds ----

void BridgeCanvasMain::OnBuyTimeWarp(const ShopDiamondBuyData& entry) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuyTimeWarp(entry.diamondCost, entry.TotalTime());
    Widgets::SetShown(shopScreen, false);
}

void BridgeCanvasMain::OnBuySuperWorkerSpeedX2(const ShopDiamondBuyData& entry) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuySuperWorkerSpeedX2(entry.diamondCost, entry.TotalTime());
    Widgets::SetShown(shopScreen, false);
}

void BridgeCanvasMain::OnBuySuperWorkerSpeedX4(const ShopDiamondBuyData& entry) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuySuperWorkerSpeedX4(entry.diamondCost, entry.TotalTime());
    Widgets::SetShown(shopScreen, false);
}

void BridgeCanvasMain::OnBuySuperWorkerPowerX2(const ShopDiamondBuyData& entry) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuySuperWorkerPowerX2(entry.diamondCost, entry.TotalTime());
    Widgets::SetShown(shopScreen, false);
}

void BridgeCanvasMain::OnBuySuperWorkerPowerX4(const ShopDiamondBuyData& entry) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuySuperWorkerPowerX4(entry.diamondCost, entry.TotalTime());
    Widgets::SetShown(shopScreen, false);
}

// ---- Entries paid with money ----

void BridgeCanvasMain::OnBuyDiamonds(int amount) {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->GrantDiamonds(amount);
    PlayUpgradePurchasedSound();
    RefreshShopPanel();
}

void BridgeCanvasMain::OnBuyNoAds() {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuyNoAds();
    RefreshShopPanel();
}

void BridgeCanvasMain::OnBuyPermanentDoubleCashBonus() {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuyPermanentDoubleCashBonus();
    Widgets::SetShown(eventPermanentCashDoubleBonus, true);
    RefreshShopPanel();
}

void BridgeCanvasMain::BuyStoreEntry(const std::string& entry) {
    StoreAdapter* store = StoreAdapter::Current();
    if (!store || !store->IsReady() || store->IsPurchasing()) {
        return;
    }
    if (OwnsStoreEntry(entry)) {
        return;  // a permanent entry is never bought twice
    }
    store->Purchase(entry, &OnStoreAnswer);
}

// The store answers once for each purchase of the account, and nothing when there is none; so
// the button waits a moment, then says for a while which it was, and then reads as before.
void BridgeCanvasMain::OnRestorePurchasesPressed() {
    StoreAdapter* store = StoreAdapter::Current();
    if (!store || !store->IsReady()) return;
    auto answers = std::make_shared<int>(0);
    store->RestorePurchases([answers](const StorePurchaseResult& result) {
        ++*answers;
        StoreLedger::OnRestored(result, &BridgeCanvasMain::OwnsStoreEntry, &BridgeCanvasMain::GrantStoreEntry);
        if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) canvas->RefreshShopPanel();
    });
    // A later press takes the button over; the earlier one's answer is not shown.
    static int lastPress = 0;
    const int press = ++lastPress;
    StartRoutine([](GameObject* button, std::shared_ptr<int> answers, int press) -> Routine {
        co_await WaitSecondsRealtime(kRestoreAnswerSeconds);
        if (press != lastPress) co_return;
        Widgets::SetLabelInChildren(button, LocalizedText(*answers > 0 ? kRestoredTextID : kNothingToRestoreTextID));
        co_await WaitSecondsRealtime(kRestoreNoteSeconds);
        if (press != lastPress) co_return;
        Widgets::SetLabelInChildren(button, LocalizedText(kRestoreTextID));
    }(restorePurchasesButton, answers, press));
}

bool BridgeCanvasMain::OwnsStoreEntry(const std::string& entry) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) return false;
    if (entry == "unlimited_diamonds") return game->infiniteDiamonds;
    if (entry == "no_ads") return game->noAds;
    if (entry == "double_cash") return game->permanentDoubleCashBonusActive;
    if (entry == "finance_manager") return game->financeManagerActive;
    if (entry == "construction_manager") return game->constructionManagerActive;
    return false;  // diamond packs can be bought again and again
}

bool BridgeCanvasMain::GrantStoreEntry(const std::string& entry) {
    BridgeCanvasMain* canvas = instance;
    if (!canvas || !BridgeGameManager::instance) {
        return false;
    }
    for (const auto& [name, amount] : kDiamondPacks) {
        if (entry == name) {
            canvas->OnBuyDiamonds(amount);
            return true;
        }
    }
    if (entry == "unlimited_diamonds") {
        canvas->OnBuyDiamonds(kUnlimitedDiamonds);
    } else if (entry == "no_ads") {
        canvas->OnBuyNoAds();
    } else if (entry == "double_cash") {
        canvas->OnBuyPermanentDoubleCashBonus();
    } else if (entry == "finance_manager") {
        canvas->BuyNewFinanceManagerSubscription();
    } else if (entry == "construction_manager") {
        canvas->BuyNewConstructionManagerSubscription();
    } else {
        return false;
    }
    return true;
}

void BridgeCanvasMain::GrantOwedStorePurchases() { StoreLedger::GrantPending(&BridgeCanvasMain::GrantStoreEntry); }

}  // namespace bw
