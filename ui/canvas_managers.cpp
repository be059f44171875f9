// BridgeCanvasMain: the finance and construction manager screens, their top-bar buttons, and
// what the open popups do at the moment a manager is taken.

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/finance_manager_animation.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first object at or below root (inactive ones included) with one of these names, in the
// order of the names; null when none has.
GameObject* FindNamed(GameObject* root, std::initializer_list<std::string_view> names) {
    if (!root) return nullptr;
    for (std::string_view name : names) {
        std::vector<GameObject*> open{root};
        while (!open.empty()) {
            GameObject* object = open.back();
            open.pop_back();
            if (SameName(object->name, name)) return object;
            for (size_t i = 0; i < object->ChildCount(); ++i) open.push_back(object->Child(i));
        }
    }
    return nullptr;
}

std::string Plus(const BigNumber& amount) { return "+" + amount.GetString(); }

}  // namespace

Routine FinanceManagerAnimation(GameObject* label, BigNumber boosted) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    const glm::vec4 yellow = canvas ? canvas->textYellow : glm::vec4(1.0f, 189 / 255.0f, 0.0f, 1.0f);
    const glm::vec4 green = canvas ? canvas->headerGreen : glm::vec4(17 / 255.0f, 168 / 255.0f, 64 / 255.0f, 1.0f);
    const BigNumber pre = boosted * 0.6666667f;
    Widgets::SetLabelColor(label, yellow);
    Widgets::SetLabel(label, Plus(pre));
    float t = 0.0f;
    while (t < 0.5f) {
        co_await NextFrame();
        t += Time::deltaTime;
    }
    t = 0.0f;
    const BigNumber diff = boosted - pre;
    while (t < 1.0f) {
        Widgets::SetLabel(label, Plus(pre + diff * t));
        co_await NextFrame();
        t += Time::deltaTime;
    }
    Widgets::SetLabelColor(label, green);
    Widgets::SetLabel(label, Plus(boosted));
    t = 0.0f;
    while (t < 0.3f) {
        if (label) label->SetLocalScale(glm::vec3(1.25f - 0.25f * (t / 0.3f)));
        co_await NextFrame();
        t += Time::deltaTime;
    }
    if (label) label->SetLocalScale(glm::vec3(1.0f));
}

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
        const char* prefix;
        BigNumber* stored;
    };
    const OpenPopup popups[] = {
        {offlinePanel, "offline", &unpausedScreenAmount},
        {giftboxActivationPanel, "giftbox", &flyingCashReward},
        {levelUpPanel, "levelUp", &levelUpScreenAmountCurrency},
    };
    const auto open = std::find_if(std::begin(popups), std::end(popups),
                                   [](const OpenPopup& popup) { return Widgets::IsShown(popup.panel); });
    if (open == std::end(popups)) {
        return;
    }
    const std::string prefix = open->prefix;
    GameObject* label = FindNamed(open->panel, {prefix + "CashAward", "CashAward"});
    if (open->panel == giftboxActivationPanel && giftboxCashAward) label = giftboxCashAward;
    GameObject* boostedIcon =
        FindNamed(open->panel, {prefix + "FinanceManagerBoostedIcon", "FinanceManagerBoostedIcon", "BoostedIcon"});
    GameObject* reminder =
        FindNamed(open->panel, {prefix + "FinanceManagerPopup", "FinanceManagerPopup", "FinanceManagerReminder"});

    const BigNumber amount = *open->stored;
    const BigNumber boosted = amount * 1.5f;
    Widgets::SetLabelColor(label, textYellow);
    Widgets::SetShown(boostedIcon, true);
    if (label) {
        StartRoutine(bw::FinanceManagerAnimation(label, boosted));
    }
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(boosted - amount);
    }
    if (open->stored == &flyingCashReward) {
        flyingCashReward = boosted;
    }
    Widgets::SetShown(reminder, false);
}

}  // namespace bw
