#include "ui/bridge_canvas_main.h"

#include <algorithm>

#include "construction/bridge_segment_manager.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

// Above this many diamonds the label shows the unlimited sign.
constexpr int kLargestShownDiamonds = 10000000;

void Show(GameObject* object) {
    if (object) {
        object->SetActive(true);
    }
}

bool IsShown(const GameObject* object) {
    return object && object->activeInHierarchy();
}

void Credit(const BigNumber& amount) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(amount);
    }
}

}  // namespace

void BridgeCanvasMain::Reflect(FieldVisitor& visitor) {
    visitor.Field("settingsPanel", settingsPanel);
    visitor.Field("decorationPanel", decorationPanel);
    visitor.Field("breakTimePanel", breakTimePanel);
    visitor.Field("locationPickerPanel", locationPickerPanel);
    visitor.Field("levelUpPanel", levelUpPanel);
    visitor.Field("offlinePanel", offlinePanel);
    visitor.Field("giftboxActivationPanel", giftboxActivationPanel);
    visitor.Field("eventCash", eventCash);
    visitor.Field("eventSpeed", eventSpeed);
    visitor.Field("eventPower", eventPower);
    visitor.Field("eventCashActive", eventCashActive);
    visitor.Field("eventSpeedActive", eventSpeedActive);
    visitor.Field("eventPowerActive", eventPowerActive);
    visitor.Field("eventBoughtSpeedBonus", eventBoughtSpeedBonus);
    visitor.Field("eventBoughtPowerBonus", eventBoughtPowerBonus);
    visitor.Field("clickFeedbackTemplate", clickFeedbackTemplate);
    visitor.Field("particleEffectLayer", particleEffectLayer);

    // The location items as two parallel lists: the bridge names and their completed markers.
    std::vector<std::string> names;
    std::vector<GameObject*> markers;
    for (const LocationItem& item : locationItems) {
        names.push_back(item.locationItemName);
        markers.push_back(item.locationStatusCompleted);
    }
    visitor.Field("locationItemNames", names);
    visitor.Field("locationStatusCompleted", markers);
    locationItems.resize(std::max(names.size(), markers.size()));
    for (size_t i = 0; i < locationItems.size(); ++i) {
        locationItems[i].locationItemName = i < names.size() ? names[i] : std::string();
        locationItems[i].locationStatusCompleted = i < markers.size() ? markers[i] : nullptr;
    }
}

void BridgeCanvasMain::Awake() {
    instance = this;
}

void BridgeCanvasMain::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void BridgeCanvasMain::UpdateCurrency(const BigNumber& balance) {
    char text[BigNumber::kMaxStringLength];
    const size_t length = balance.WriteString(text, sizeof text);
    cashCurrentText.assign(text, std::min(length, sizeof text - 1));
}

void BridgeCanvasMain::UpdateDiamonds() {
    const int diamonds = BridgeGameManager::instance ? BridgeGameManager::instance->diamonds : 0;
    diamondsCurrentText = diamonds <= kLargestShownDiamonds ? std::to_string(diamonds) : "∞";
}

void BridgeCanvasMain::UpdateOpenDiamondButtons() {}

void BridgeCanvasMain::CheckLocations(bool fromButton) {
    (void)fromButton;  // the first-completion animation arrives with the location picker
    for (const LocationItem& item : locationItems) {
        const float completed = BridgeSegmentManager::GetPercentageDoneForBridge(item.locationItemName) / 100.0f;
        if (item.locationStatusCompleted && item.locationStatusCompleted->activeSelf() != (completed >= 1.0f)) {
            item.locationStatusCompleted->SetActive(completed >= 1.0f);
        }
    }
}

bool BridgeCanvasMain::IsLocationCompleted(size_t k) const {
    return k < locationItems.size() && locationItems[k].locationStatusCompleted &&
           locationItems[k].locationStatusCompleted->activeSelf();
}

void BridgeCanvasMain::OnAddCurrencyFromMadeSegment(const BigNumber& amount, const glm::vec3& position, bool show) {
    if (!show) {
        return;
    }
    lastFloatingAmount = {amount, position};
    ++floatingAmountCount;
}

void BridgeCanvasMain::UpdateTeamCompletionMedal(WorkerColor color) {
    Log::Info(std::string("UPDATE: ") + WorkerColorName(color));
    const int index = static_cast<int>(color);
    if (index >= 0 && index < static_cast<int>(teamMedalComplete.size())) {
        teamMedalComplete[index] = true;
    }
}

void BridgeCanvasMain::LevelUp(const BigNumber& amount) {
    levelUpScreenAmountCurrency = amount;
    Show(levelUpPanel);
    Credit(amount);
}

void BridgeCanvasMain::OnUnpause(const BigNumber& amount) {
    unpausedScreenAmount = amount;
    Show(offlinePanel);
    Credit(amount);
}

void BridgeCanvasMain::RefreshUpgradePanels() {
    ++upgradePanelRefreshCount;
}

void BridgeCanvasMain::UpdateManagerIcons(bool financeOwned, bool constructionOwned) {
    financeManagerIconOwned = financeOwned;
    constructionManagerIconOwned = constructionOwned;
}

void BridgeCanvasMain::UpdateOpenPanelsAfterFinanceManagerPurchase() {
    BigNumber* stored = nullptr;
    if (IsShown(offlinePanel)) {
        stored = &unpausedScreenAmount;
    } else if (IsShown(giftboxActivationPanel)) {
        stored = &flyingCashReward;
    } else if (IsShown(levelUpPanel)) {
        stored = &levelUpScreenAmountCurrency;
    } else {
        return;
    }
    const BigNumber boosted = *stored * 1.5f;
    Credit(boosted - *stored);
    if (stored == &flyingCashReward) {
        flyingCashReward = boosted;
    }
}

void BridgeCanvasMain::UpdateOpenPanelsAfterConstructionManagerPurchase() {}

}  // namespace bw
