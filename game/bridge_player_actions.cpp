/*
 * Plays the game's controls from code: each call finds the live canvas, game or data manager
 * through its instance pointer, then reads a value by way of the upgrade table or presses what the
 * player would press. Offer, team and ending buttons go through Press, which refuses a hidden or
 * disabled one; purchases and sandwich bites go straight to the canvas. Without the manager it
 * needs, a call gives a neutral value. An offer that opens a screen takes two calls: PressOffer,
 * then PressWatch or PressDiamonds.
 */
#include "game/bridge_player_actions.h"

#include "construction/bridge_workers_manager.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_button.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/adapters/house_ad_network.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

namespace {

// Null counts as not shown, so canvas fields and OfferButton's result can be passed unchecked.
bool Shown(const GameObject* object) { return object && object->activeInHierarchy(); }

// Presses a button as a click does, when it is on screen and takes presses.
bool Press(GameObject* object) {
    UiButton* button = object ? object->GetComponent<UiButton>() : nullptr;
    // A null object has already given a null button, so Shown gets a real object here; one without
    // a UiButton is refused as well.
    if (!button || !Shown(object) || !button->IsInteractable()) return false;
    button->Click();
    return true;
}

// Gives null without a canvas, which Shown and Press both refuse, so OfferShown and PressOffer
// need no test of their own.
GameObject* OfferButton(BridgePlayerActions::Offer offer) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return nullptr;
    switch (offer) {
        case BridgePlayerActions::Offer::Cash: return canvas->eventCash;
        case BridgePlayerActions::Offer::Speed: return canvas->eventSpeed;
        case BridgePlayerActions::Offer::Power: return canvas->eventPower;
        case BridgePlayerActions::Offer::FlyingGift: return canvas->eventParentCash;
        case BridgePlayerActions::Offer::AdCash: return canvas->doubleCashAdButton;
    }
    return nullptr;
}

}  // namespace

const std::array<BridgePlayerActions::Choice, 11>& BridgePlayerActions::AllUpgrades() {
    static const std::array<Choice, 11> all = [] {
        std::array<Choice, 11> choices;
        for (size_t i = 0; i < choices.size(); ++i) {
            // Entry i copies row i of the table, so the table sets the order and must hold at
            // least eleven rows.
            choices[i] = {UpgradeTable::All()[i].kind, UpgradeTable::All()[i].color};
        }
        return choices;
    }();
    return all;
}

const char* BridgePlayerActions::UpgradeName(Upgrade upgrade) {
    // Reads the RED row for every upgrade, so a name that differed by colour would not show here.
    return UpgradeTable::Get(upgrade, WorkerColor::RED).reportedUpgrade;
}

BigNumber BridgePlayerActions::Cost(Upgrade upgrade, WorkerColor color) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    // The table row holds a pointer to the data manager's price method, called here on the live
    // instance. Without a data manager the result is a default BigNumber, not a price.
    return data ? (data->*UpgradeTable::Get(upgrade, color).cost)() : BigNumber();
}

int BridgePlayerActions::Level(Upgrade upgrade, WorkerColor color) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? game->*UpgradeTable::Get(upgrade, color).level : 0;
}

int BridgePlayerActions::MaxLevel(Upgrade upgrade, WorkerColor color) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!data || !game) return 0;
    // levelIndex counts from 1, the argument from 0: levelIndex 3 asks for index 2.
    return (data->*UpgradeTable::Get(upgrade, color).maxLevel)(game->levelIndex - 1);
}

// The scripted player is no pupil: it sees every button as in normal mode.
bool BridgePlayerActions::CanBuy(Upgrade upgrade, WorkerColor color) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas || !BridgeGameManager::instance || !BridgeDataManager::instance) return false;
    UpgradeButtonInputs in = canvas->UpgradeInputs(UpgradeTable::IndexOf(upgrade, color));
    // Changes a copy of the panel's inputs, so the panel itself stays in tutorial mode.
    in.tutorialMode = false;
    return UpgradeTable::AcceptsPresses(in);
}

bool BridgePlayerActions::Buy(Upgrade upgrade, WorkerColor color) {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && canvas->PressUpgrade(UpgradeTable::IndexOf(upgrade, color));
}

float BridgePlayerActions::SandwichLeft() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas ? canvas->SandwichLeft() : 1.0f;
}

bool BridgePlayerActions::TapLunchBreak() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && canvas->EatSandwichBite(false);
}

bool BridgePlayerActions::ClaimTeamDone() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && Shown(canvas->teamDoneScreen) && Press(canvas->teamDoneClaimBonusButton);
}

bool BridgePlayerActions::WatchTeamDone() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && Shown(canvas->teamDoneScreen) && Press(canvas->teamDoneWatchAdButton);
}

bool BridgePlayerActions::PressEnding() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && Press(canvas->endingButton);
}

const char* BridgePlayerActions::OfferName(Offer offer) {
    switch (offer) {
        case Offer::Cash: return "cash";
        case Offer::Speed: return "speed";
        case Offer::Power: return "power";
        case Offer::FlyingGift: return "gift";
        case Offer::AdCash: return "ad cash";
    }
    return "?";
}

bool BridgePlayerActions::OfferShown(Offer offer) { return Shown(OfferButton(offer)); }

bool BridgePlayerActions::PressOffer(Offer offer) { return Press(OfferButton(offer)); }

bool BridgePlayerActions::PressWatch() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return false;
    // The boost screen comes first: while it is shown its button alone decides the result, and the
    // gift box is not tried even if the press is refused.
    if (Shown(canvas->boostScreen)) return Press(canvas->boostWatchAdButton);
    if (Shown(canvas->giftboxActivationPanel)) return Press(canvas->giftboxActivateWatchVideoButton);
    return false;
}

bool BridgePlayerActions::PressDiamonds() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return false;
    if (Shown(canvas->boostScreen)) return Press(canvas->boostDiamondBuyButton);
    if (Shown(canvas->giftboxActivationPanel)) return Press(canvas->giftboxDiamondBonusButton);
    return false;
}

void BridgePlayerActions::DismissOffer() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return;
    for (GameObject* panel : {canvas->boostScreen, canvas->giftboxActivationPanel}) {
        if (panel) panel->SetActive(false);
    }
}

bool BridgePlayerActions::CloseAd() {
    HouseAdNetwork* network = HouseAdNetwork::instance;
    if (!network || !network->IsShowing()) return false;
    // A close button that is still hidden makes Press return false, so the caller can try again
    // later; without such a button the network's own Close decides.
    return network->closeButton ? Press(network->closeButton) : network->Close();
}

}  // namespace bw
