/*
 * Runs one entry of the decoration list from binding to purchase. Init ties the entry to an index,
 * binds both buying buttons to one handler and loads the saved state; from then on Refresh derives
 * the visible button, subtitle and opacity from the managers every frame. OnButtonClick records a
 * purchase in the entry, in the save and in the flags shared by all entries, then leaves the
 * reveal to the canvas. The reveal delays come from a queue counter that the entries also share.
 */
#include "world/bridge_decoration_button.h"

#include <cctype>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas_group.h"
#include "game/bridge_game_manager.h"
#include "localization/localization_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "world/bridge_decoration_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

// Replaces the button's click bindings and handlers with one handler.
void Rebind(GameObject* object, int& handlerId, std::function<void()> handler) {
    // An object that is null or has no UiButton leaves handlerId as it was, so a later call can
    // still remove the handler it names.
    UiButton* button = object ? object->GetComponent<UiButton>() : nullptr;
    if (!button) {
        return;
    }
    // Clearing onClick does not cover handlers added from code, which are removed by id. An id of
    // -1 means none was added yet. Without the removal, a second Init would make one click run the
    // handler twice.
    button->onClick.clear();
    if (handlerId >= 0) {
        button->RemoveClickHandler(handlerId);
    }
    handlerId = button->AddClickHandler(std::move(handler));
}

}  // namespace

void BridgeDecorationButton::Reflect(FieldVisitor& visitor) {
    visitor.Field("upgradeNormal", upgradeNormal);
    visitor.Field("upgradeInactive", upgradeInactive);
    visitor.Field("upgradeFree", upgradeFree);
    visitor.Field("upgradeNormalText", upgradeNormalText);
    visitor.Field("upgradeInactiveText", upgradeInactiveText);
    visitor.Field("titleText", titleText);
    visitor.Field("subtitleText", subtitleText);
    visitor.Field("upgradeIcon", upgradeIcon);
}

void BridgeDecorationButton::Awake() {
    canvasGroup = gameObject()->GetComponent<UiCanvasGroup>();
}

void BridgeDecorationButton::Init(int index) {
    // The index is stored before the range check below. With a bad index the buttons are still
    // bound, but Refresh and OnButtonClick test the index again and do nothing.
    buttonIndex = index;
    Rebind(upgradeNormal, normalHandlerId, [this] { OnButtonClick(); });
    Rebind(upgradeFree, freeHandlerId, [this] { OnButtonClick(); });

    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    if (!decorations || index < 0 || index >= decorations->Count()) {
        return;
    }
    const BridgeDecorationManager::UpgradeData& data = decorations->upgradeData[index];
    Widgets::SetPicture(upgradeIcon, data.sprite);
    Widgets::SetLabel(titleText, Title(data.name, data.localizationId));

    // The flag must be read from the save before Refresh, which picks the button and subtitle from
    // it. SetUpgradeBought counts a change only if the shared flag really differs, so repeating
    // Init with the same state does not look like a purchase.
    upgradeBought = BridgeDecorationManager::IsSavedBought(index);
    SetUpgradeBought(index, upgradeBought);
    const std::string price = data.costBigNum.GetString();
    Widgets::SetLabel(upgradeNormalText, price);
    Widgets::SetLabel(upgradeInactiveText, price);
    Refresh();
}

void BridgeDecorationButton::Update() {
    Refresh();
}

void BridgeDecorationButton::Refresh() {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // While a manager is absent, the entry keeps whatever it showed last.
    if (!decorations || !game || !segments || buttonIndex < 0 || buttonIndex >= decorations->Count()) {
        return;
    }
    const BridgeDecorationManager::UpgradeData& data = decorations->upgradeData[buttonIndex];
    upgradeUnlocked = decorations->IsUnlocked(buttonIndex);
    const bool affordable = game->currency >= data.costBigNum;
    const bool open = upgradeUnlocked && !upgradeBought;
    // At most one button shows, since the three conditions exclude each other. With 50 in currency
    // and a cost of 80 the inactive button stands; at exactly 80 the normal one replaces it.
    Widgets::SetShown(upgradeNormal, open && !data.isFree && affordable);
    Widgets::SetShown(upgradeInactive, open && !data.isFree && !affordable);
    Widgets::SetShown(upgradeFree, open && data.isFree);

    std::string subtitle;
    if (upgradeBought) {
        subtitle = DecorationText(113);
    } else if (upgradeUnlocked) {
        subtitle = DecorationText(14);
    } else {
        // The cube total is types times width times length: 4 segment types on a bridge 5 wide and
        // 10 long make 200.
        const int totalCubes = static_cast<int>(segments->segmentTypes.size()) * segments->bridgeWidth * segments->bridgeLength;
        subtitle = std::to_string(UnlockPercentage(data.availableFromLayerIndex, segments->bridgeWidth, totalCubes)) + "% " +
                   DecorationText(109);
    }
    // The text is rebuilt every frame, but the label is touched only when it differs from the one
    // last set.
    if (subtitle != subtitleString) {
        subtitleString = subtitle;
        Widgets::SetLabel(subtitleText, subtitleString);
    }

    if (canvasGroup) {
        canvasGroup->SetAlpha(upgradeUnlocked ? 1.0f : 0.5f);
        canvasGroup->interactable = upgradeUnlocked;
        canvasGroup->blocksRaycasts = upgradeUnlocked;
    }
}

void BridgeDecorationButton::OnButtonClick() {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!decorations || !game || buttonIndex < 0 || buttonIndex >= decorations->Count() || upgradeBought) {
        return;
    }
    const BridgeDecorationManager::UpgradeData& data = decorations->upgradeData[buttonIndex];
    if (!data.isFree) {
        game->currency = game->currency - data.costBigNum;
    }

    // Set before anything else reacts, so another click on this entry returns at the guard above
    // and cannot pay twice.
    upgradeBought = true;
    Keys::SaveInt(Keys::DecorationKey(game->bridgeName, buttonIndex), 1);
    Keys::Flush();
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (canvas) {
        canvas->PlayUpgradePurchasedSound();
    }
    SetUpgradeBought(buttonIndex, true);

    if (canvas) {
        // The delay grows by two for each purchase still waiting: a queue of 0, 1 or 2 gives 1, 3
        // or 5 seconds. The counter must therefore rise only after this call.
        canvas->StartUpgradeCounter(buttonIndex, static_cast<float>(upgradeQueue * 2 + 1));
    }
    ++upgradeQueue;

    Analytics::OnBuyDecoration(data.name);
    if (canvas) {
        canvas->RefreshUpgradePanels();
    }
    Refresh();
}

int BridgeDecorationButton::UnlockPercentage(int layer, int bridgeWidth, int totalCubes) {
    if (totalCubes <= 0) {
        return 100;
    }
    // Layers count from 0, and each adds 200 times the width before the division. With layer 2,
    // width 5 and 200 cubes, 600 * 5 / 200 gives 15; layer 19 gives 100. Multiplying first
    // matters, because dividing earlier would truncate away most of the value.
    return ((layer * 200 + 200) * bridgeWidth) / totalCubes;
}

std::string BridgeDecorationButton::DecorationText(int id) {
    return LocalizationManager::GetManager().GetLocalizedString(id);
}

// The language's name of the kind, and the digit that ends the decoration's name, which tells
// the kinds the bridge has more than one of apart ("Lamp posts 2").
std::string BridgeDecorationButton::Title(const std::string& name, int localizationId) {
    std::string title = DecorationText(localizationId);
    // Only the last character counts, so a name ending in "12" adds just "2". The cast is needed
    // because isdigit is undefined for negative char values.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
        title += ' ';
        title += name.back();
    }
    return title;
}

}  // namespace bw
