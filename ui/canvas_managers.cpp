// BridgeCanvasMain: the finance and construction manager screens, their top-bar buttons, and
// what the open popups do at the moment a manager is taken.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

}  // namespace

// ---- The manager screens ----

void BridgeCanvasMain::ShowManagerIcons() {
    auto sprite = [](const std::vector<std::string>& sprites, bool owned) -> std::string {
        const size_t index = owned ? 1 : 0;
        return index < sprites.size() ? sprites[index] : std::string();
    };
    if (financeManagerMainButtonImage) {
        Widgets::SetPicture(financeManagerMainButtonImage, sprite(financeManagerSprites, financeManagerIconOwned));
    }
    if (constructionManagerMainButtonImage) {
        Widgets::SetPicture(constructionManagerMainButtonImage,
                            sprite(constructionManagerSprites, constructionManagerIconOwned));
    }
}

void BridgeCanvasMain::OpenFinanceManagerScreen() {
    const bool owned = BridgeGameManager::instance && BridgeGameManager::instance->financeManagerActive;
    Widgets::SetShown(financeManagerScreen, true);
    if (financeManagerScreenIcon && financeManagerSprites.size() > 1) {
        Widgets::SetPicture(financeManagerScreenIcon, financeManagerSprites[owned ? 1 : 0]);
    }
    Widgets::SetShown(buyFinanceManagerButton, !owned);
    RefreshShopPanel();  // the take button's price
    PlayDialogOpenSound();
}

void BridgeCanvasMain::OpenConstructionManagerScreen() {
    const bool owned = BridgeGameManager::instance && BridgeGameManager::instance->constructionManagerActive;
    Widgets::SetShown(constructionManagerScreen, true);
    if (constructionManagerScreenIcon && constructionManagerSprites.size() > 1) {
        Widgets::SetPicture(constructionManagerScreenIcon, constructionManagerSprites[owned ? 1 : 0]);
    }
    Widgets::SetShown(buyConstructionManagerButton, !owned);
    RefreshShopPanel();
    PlayDialogOpenSound();
}

void BridgeCanvasMain::BuyNewFinanceManagerSubscription() {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuyFinanceManager();
    Widgets::SetShown(financeManagerScreen, false);
    PlayUpgradePurchasedSound();
}

void BridgeCanvasMain::BuyNewConstructionManagerSubscription() {
    if (BridgeGameManager* game = BridgeGameManager::instance) game->BuyConstructionManager();
    Widgets::SetShown(constructionManagerScreen, false);
    PlayUpgradePurchasedSound();
}

// ---- Open popups when the finance manager is taken ----

// The first shown of the offline, gift-box and level-up popups gets the boost at once: its
// amount label turns yellow and counts up to one and a half times its amount, the boosted
// icon shows, the difference is credited, the reminder hides. Only the gift box keeps the
// boosted amount, so that its diamond bonus pays on it; the other two pay on what they showed.
void BridgeCanvasMain::UpdateOpenPanelsAfterFinanceManagerPurchase() {
    struct OpenPopup {
        GameObject* panel;
        GameObject* label;
        GameObject* boostedIcon;
        GameObject* reminder;
        BigNumber* stored;
    };
    const OpenPopup popups[] = {
        {offlinePanel, offlineCashAward, offlineFinanceManagerBoostedIcon, offlineFinanceManagerPopup,
         &unpausedScreenAmount},
        {giftboxActivationPanel, giftboxCashAward, giftboxFinanceManagerBoostedIcon, giftboxFinanceManagerPopup,
         &flyingCashReward},
        {levelUpPanel, levelUpCashAward, levelUpFinanceManagerBoostedIcon, levelUpFinanceManagerPopup,
         &levelUpScreenAmountCurrency},
    };
    const auto open = std::find_if(std::begin(popups), std::end(popups),
                                   [](const OpenPopup& popup) { return Widgets::IsShown(popup.panel); });
    if (open == std::end(popups)) {
        return;
    }
    const BigNumber amount = *open->stored;
    const BigNumber boosted = amount * 1.5f;
    Widgets::SetLabelColor(open->label, textYellow);
    Widgets::SetShown(open->boostedIcon, true);
    FinanceManagerAnimation(open->label, boosted);
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(boosted - amount);
    }
    if (open->stored == &flyingCashReward) {
        flyingCashReward = boosted;
    }
    Widgets::SetShown(open->reminder, false);
}

}  // namespace bw
