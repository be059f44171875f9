// BridgeCanvasMain: the four reward popups (level-up, return-to-game, gift box, daily reward)
// and what they share: the close button that shows after a delay, the 10-diamond buttons, the
// finance manager's presentation of an amount and its count-up animation, and the daily
// reward's 24-hour check.
//
// Every popup pays the same way: watching an ad pays three times its amount (the gift box twice
// its base), 10 diamonds pay five times it; the level-up and offline popups pay the amount once
// on opening, the daily reward pays it once when declined.

#include <algorithm>

#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/ui_actions.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

// The payment and the button checks in this file both read this constant, so a bonus button is
// enabled at the same balance at which PayDiamondBonus accepts the press.
constexpr int kBonusDiamondCost = 10;

// The popups whose amount the finance manager boosts, in the order of financeAnimations.
enum RewardPopup { kLevelUp = 0, kOffline = 1, kGiftbox = 2 };

// Holds plain pointers into the canvas and owns nothing. The label may be null, which
// PresentRewardAmount and FinanceManagerAnimation both test for.
struct FinanceViews {
    GameObject* label;
    GameObject* boostedIcon;
    GameObject* reminder;
};

// The default branch serves kLevelUp and also catches a number outside the enum, so a result is
// always returned. FinanceManagerAnimation uses the same table backwards, to find which popup a
// label belongs to.
FinanceViews ViewsOf(const BridgeCanvasMain& canvas, int popup) {
    switch (popup) {
        case kOffline:
            return {canvas.offlineCashAward, canvas.offlineFinanceManagerBoostedIcon, canvas.offlineFinanceManagerPopup};
        case kGiftbox:
            return {canvas.giftboxCashAward, canvas.giftboxFinanceManagerBoostedIcon, canvas.giftboxFinanceManagerPopup};
        default:
            return {canvas.levelUpCashAward, canvas.levelUpFinanceManagerBoostedIcon, canvas.levelUpFinanceManagerPopup};
    }
}

// Without a game manager the amount is dropped silently, so popups can still open and close.
void Credit(const BigNumber& amount) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(amount);
    }
}

// The button handlers ask this first: when it is true they call their success handler directly and
// no ad is requested. A missing game manager counts as false.
bool NoAds() { return BridgeGameManager::instance && BridgeGameManager::instance->noAds; }

// The gift's base amount: money per segment times the gift multiplier.
BigNumber GiftBaseAmount() {
    // Worked out again on each call, so the ad reward follows the data at the time of the press,
    // while flyingCashReward keeps the amount fixed when the popup opened.
    const BridgeDataManager* data = BridgeDataManager::instance;
    return data ? data->GetMoneyPerSegmentReward() * data->flyingFoodMultiplierBuiltSegment : BigNumber();
}

// A popup's close button shows once the game manager's delay has passed.
Routine DelayedCloseButton(GameObject* button, float delay) {
    Widgets::SetShown(button, false);
    float t = 0.0f;
    // The test includes equality, so a delay of zero still hides the button until the next frame.
    // With a delay of 2 s and frames of 0.5 s, t reaches 2.0 after four frames, the loop runs once
    // more, and the button shows at 2.5 s.
    while (t <= delay) {
        co_await NextFrame();
        t += Time::deltaTime;
    }
    Widgets::SetShown(button, true);
}

// The delay is read once, when the routine starts. If the button or the game manager is missing,
// no routine starts and the button keeps its present state.
void StartDelayedClose(BridgeCanvasMain& canvas, GameObject* button) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (button && game) {
        canvas.StartRoutine(DelayedCloseButton(button, game->exitButtonDelayTime));
    }
}

// A popup's ad reward: the amount paid, the panel closed, the reward reported.
void PayWatchedReward(GameObject* panel, const BigNumber& amount, AdType type) {
    // Nothing at all happens without a game manager: the panel stays open too, so it does not
    // close on a reward that was not paid.
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    // Stamped for a player without ads as well, since that path also comes through here.
    game->lastAdTime = Time::time;
    game->AddCurrency(amount);
    Widgets::SetShown(panel, false);
    // With noAds the reward came without an ad, so there is no watched ad to report.
    if (!game->noAds) {
        Analytics::OnAdGetReward(type);
    }
}

// Asks the ad manager for a rewarded ad of that purpose.
void ShowRewardedFor(AdType type) {
    if (AdManager* ads = AdManager::instance) {
        // The purpose is set before the ad is requested, so it is already in place while
        // ShowRewarded runs.
        ads->adType = type;
        ads->ShowRewarded();
    }
}

// Pays 10 diamonds for five times the amount; false (nothing paid) when short of diamonds.
bool PayDiamondBonus(const BigNumber& amount) {
    // Exactly 10 diamonds is enough. The balance is tested before anything changes, so a refusal
    // leaves both diamonds and currency untouched, and callers close their panel only on true. An
    // amount of 200 pays 1000, on top of whatever the popup credited when it opened.
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || game->diamonds < kBonusDiamondCost) {
        return false;
    }
    game->SubtractDiamonds(kBonusDiamondCost);
    game->AddCurrency(amount * 5.0f);
    return true;
}

// "+" and two thirds of the amount, half a second, counting up to the amount within a second,
// then green with a short pop.
Routine FinanceManagerRoutine(GameObject* label, BigNumber boosted, glm::vec4 yellow, glm::vec4 green) {
    // Two thirds undoes the finance manager's factor of 1.5: a boosted 150 starts from 100, the
    // amount before the boost. The caller must therefore pass the boosted amount, not the base. It
    // arrives by value because the routine goes on running after the call that started it has
    // returned.
    const BigNumber pre = boosted * 0.6666667f;
    Widgets::SetLabelColor(label, yellow);
    Widgets::SetLabel(label, "+" + pre.GetString());
    float t = 0.0f;
    while (t < 0.5f) {
        co_await NextFrame();
        t += Time::deltaTime;
    }
    // The clock restarts, so a long frame at the end of the pause does not make the count begin
    // partway.
    t = 0.0f;
    const BigNumber diff = boosted - pre;
    // The count is linear: from 100 to 150, the label reads 125 at t = 0.5. The loop ends without
    // drawing t = 1, which is why the exact final amount is written after it.
    while (t < 1.0f) {
        Widgets::SetLabel(label, "+" + (pre + diff * t).GetString());
        co_await NextFrame();
        t += Time::deltaTime;
    }
    Widgets::SetLabelColor(label, green);
    Widgets::SetLabel(label, "+" + boosted.GetString());
    t = 0.0f;
    while (t < 0.3f) {
        // The scale jumps to 1.25 and falls evenly to 1 over 0.3 s, so it is 1.125 at 0.15 s.
        label->SetLocalScale(glm::vec3(1.25f - 0.25f * (t / 0.3f)));
        co_await NextFrame();
        t += Time::deltaTime;
    }
    // The last frame of the loop stops just short of the normal size, so it is set exactly here.
    label->SetLocalScale(glm::vec3(1.0f));
}

}  // namespace

// ---- Shared mechanics ----

void BridgeCanvasMain::ReflectPopups(FieldVisitor& visitor) {
    // Each entry gives the visitor a name together with the member itself. Changing a string
    // changes the name the visitor sees for that field, while renaming only the C++ member does
    // not.
    visitor.Field("levelUpExitButton", levelUpExitButton);
    visitor.Field("levelUpCashAward", levelUpCashAward);
    visitor.Field("levelUpFinanceManagerBoostedIcon", levelUpFinanceManagerBoostedIcon);
    visitor.Field("levelUpFinanceManagerPopup", levelUpFinanceManagerPopup);
    visitor.Field("levelUpFinanceManagerPopupText", levelUpFinanceManagerPopupText);
    visitor.Field("levelUpDiamondBonusButton", levelUpDiamondBonusButton);
    visitor.Field("levelUpGetTripleButton", levelUpGetTripleButton);
    visitor.Field("offlineExitButton", offlineExitButton);
    visitor.Field("offlineCashAward", offlineCashAward);
    visitor.Field("offlineFinanceManagerBoostedIcon", offlineFinanceManagerBoostedIcon);
    visitor.Field("offlineFinanceManagerPopup", offlineFinanceManagerPopup);
    visitor.Field("offlineFinanceManagerPopupText", offlineFinanceManagerPopupText);
    visitor.Field("offlineDiamondBonusButton", offlineDiamondBonusButton);
    visitor.Field("offlineGetTripleButton", offlineGetTripleButton);
    visitor.Field("giftboxFinanceManagerBoostedIcon", giftboxFinanceManagerBoostedIcon);
    visitor.Field("giftboxFinanceManagerPopup", giftboxFinanceManagerPopup);
    visitor.Field("giftboxFinanceManagerPopupText", giftboxFinanceManagerPopupText);
    visitor.Field("dailyRewardPanel", dailyRewardPanel);
    visitor.Field("dailyRewardExitButton", dailyRewardExitButton);
    visitor.Field("dailyRewardCashAward", dailyRewardCashAward);
    visitor.Field("dailyRewardActivateWatchVideoButton", dailyRewardActivateWatchVideoButton);
    visitor.Field("dailyRewardDiamondBonusButton", dailyRewardDiamondBonusButton);
    visitor.Field("teamDoneScreen", teamDoneScreen);
    visitor.Field("teamDoneBonusGrayout", teamDoneBonusGrayout);
    visitor.Field("teamDoneBonusGrayoutHint", teamDoneBonusGrayoutHint);
    visitor.Field("teamNameText", teamNameText);
    visitor.Field("teamDoneIcon", teamDoneIcon);
    visitor.Field("workerIconSprites", workerIconSprites);
    visitor.Field("teamDoneWatchAdButton", teamDoneWatchAdButton);
    visitor.Field("teamDoneClaimBonusButton", teamDoneClaimBonusButton);
    visitor.Field("endingButton", endingButton);
    visitor.Field("endingButtonFastElements", endingButtonFastElements);
    visitor.Field("endingButtonLateElements", endingButtonLateElements);
    visitor.Field("endingBridgeCompletedMessage", endingBridgeCompletedMessage);
    visitor.Field("sandwichSprite", sandwichSprite);
}

void BridgeCanvasMain::RegisterPopupActions() {
    using Canvas = BridgeCanvasMain;
    // Wraps a handler without arguments as a UI action named "BridgeCanvasMain." plus the given
    // name. The member pointer is captured by value, because the registered action outlives this
    // function.
    auto plain = [](const char* name, void (Canvas::*operation)()) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, UiArgumentKind::None,
                                    [operation](Canvas& canvas, const UiArgument&) { (canvas.*operation)(); });
    };
    // The strings are the names the actions are looked up by, so they have to stay in step with
    // whatever refers to them, even where a handler is renamed.
    plain("OnLevelUpX3ButtonPress", &Canvas::OnLevelUpX3ButtonPress);
    plain("OnUnpauseX3ButtonPress", &Canvas::OnUnpauseX3ButtonPress);
    plain("OnDailyRewardX2Pressed", &Canvas::OnDailyRewardX2Pressed);
    plain("OnAdLevelUpX3Reject", &Canvas::OnAdLevelUpX3Reject);
    plain("OnAdUnpauseX3Reject", &Canvas::OnAdUnpauseX3Reject);
    plain("OnDailyRewardX3Reject", &Canvas::OnDailyRewardX3Reject);
    plain("OnUnpauseWatchVideoButtonPress", &Canvas::OnUnpauseWatchVideoButtonPress);
    plain("OnLevelUpDiamondBonusPressed", &Canvas::OnLevelUpDiamondBonusPressed);
    plain("OnOfflineDiamondBonusPressed", &Canvas::OnOfflineDiamondBonusPressed);
    plain("OnDailyRewardDiamondBonusPressed", &Canvas::OnDailyRewardDiamondBonusPressed);
    plain("OnTeamDoneWatchAdPressed", &Canvas::OnTeamDoneWatchAdPressed);
    plain("OnTeamDoneClaimBonusPressed", &Canvas::OnTeamDoneClaimBonusPressed);
    plain("CloseTeamDoneScreen", &Canvas::CloseTeamDoneScreen);
    plain("OnEndingButtonPressed", &Canvas::OnEndingButtonPressed);
}

// The boosted icon and reminder hide, the label turns yellow; with the finance manager the
// icon shows and the amount counts up, without it the reminder shows every other popup.
void BridgeCanvasMain::PresentRewardAmount(int popup, const BigNumber& amount) {
    const FinanceViews views = ViewsOf(*this, popup);
    Widgets::SetShown(views.boostedIcon, false);
    Widgets::SetShown(views.reminder, false);
    Widgets::SetLabelColor(views.label, textYellow);
    // A count-up still running from an earlier opening would keep writing to the same label, so it
    // is stopped before the new amount is shown. An id of 0 means none was started. The slot is
    // not cleared when a routine ends by itself, so the handle stopped here may belong to a
    // finished one.
    if (financeAnimations[popup].id != 0) {
        StopRoutine(financeAnimations[popup]);
        financeAnimations[popup] = {};
    }
    // A routine stopped during its pop can leave the label at up to 1.25 times its size.
    if (views.label) {
        views.label->SetLocalScale(glm::vec3(1.0f));
    }
    const BridgeGameManager* game = BridgeGameManager::instance;
    // On this branch the amount has to include the boost already, since the animation starts at
    // two thirds of it. It returns before the reminder counter, so the counter advances only for
    // players without the finance manager.
    if (game && game->financeManagerActive) {
        Widgets::SetShown(views.boostedIcon, true);
        FinanceManagerAnimation(views.label, amount);
        return;
    }
    // The counter flips between 0 and 1 and is shared by the three popups: if the level-up popup
    // shows the reminder, the next one to open, of whichever kind, does not.
    Widgets::SetShown(views.reminder, financeManagerReminderCounter == 0);
    financeManagerReminderCounter = (financeManagerReminderCounter + 1) % 2;
    Widgets::SetLabel(views.label, "+ " + amount.GetString());
}

// Also called when the finance manager is taken while a popup is open, where only the label is
// known. The popup is found by comparing labels, and the handle goes into its slot so that
// PresentRewardAmount can stop it at the next opening. A label outside the three popups would
// still animate, but its handle would not be kept.
void BridgeCanvasMain::FinanceManagerAnimation(GameObject* label, const BigNumber& boosted) {
    if (!label) {
        return;
    }
    RoutineHandle handle = StartRoutine(FinanceManagerRoutine(label, boosted, textYellow, headerGreen));
    for (int popup = kLevelUp; popup <= kGiftbox; ++popup) {
        if (ViewsOf(*this, popup).label == label) {
            financeAnimations[popup] = handle;
        }
    }
}

// Colour and interactability change together, so the button looks the way it behaves. A balance
// equal to the requirement enables it; without a game manager it is disabled.
void BridgeCanvasMain::UpdateDiamondButton(GameObject* button, int requiredDiamonds) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const bool enabled = game && game->diamonds >= requiredDiamonds;
    Widgets::SetLabelColorInChildren(button, enabled ? diamondsEnabledColor : diamondsDisabledColor);
    Widgets::SetInteractable(button, enabled);
}

// The first shown of the popups with a diamond button.
void BridgeCanvasMain::UpdateOpenDiamondButtons() {
    // The order decides which button is refreshed when several panels are shown, because the loop
    // returns after the first match. The others get their state when they open.
    const std::pair<GameObject*, GameObject*> panels[] = {
        {offlinePanel, offlineDiamondBonusButton},
        {giftboxActivationPanel, giftboxDiamondBonusButton},
        {levelUpPanel, levelUpDiamondBonusButton},
        {dailyRewardPanel, dailyRewardDiamondBonusButton},
        {boostScreen, boostDiamondBuyButton},
    };
    for (const auto& [panel, button] : panels) {
        if (Widgets::IsShown(panel)) {
            UpdateDiamondButton(button, kBonusDiamondCost);
            return;
        }
    }
}

// ---- The level-up popup ----

void BridgeCanvasMain::LevelUp(const BigNumber& amount) {
    // Example with an amount of 100: the game manager has paid 100, opening pays 100 more, and the
    // ad then adds 300 or the diamonds 500. The amount is stored because those later presses
    // multiply it.
    StartDelayedClose(*this, levelUpExitButton);
    levelUpScreenAmountCurrency = amount;
    PresentRewardAmount(kLevelUp, amount);
    // The game manager has paid the reward already; the popup pays it once more.
    Widgets::SetShown(levelUpPanel, true);
    Credit(amount);
    UpdateDiamondButton(levelUpDiamondBonusButton, kBonusDiamondCost);
}

// The press itself pays nothing; payment belongs to the success handler. With noAds that handler
// runs at once, and no click is reported.
void BridgeCanvasMain::OnLevelUpX3ButtonPress() {
    if (NoAds()) {
        OnLevelUpX3WatchVideoSuccess();
        return;
    }
    ShowRewardedFor(AdType::LevelUp);
    Analytics::OnAdClick(AdType::LevelUp);
}

void BridgeCanvasMain::OnLevelUpX3WatchVideoSuccess() {
    PayWatchedReward(levelUpPanel, levelUpScreenAmountCurrency * 3.0f, AdType::LevelUp);
    PlayUpgradePurchasedSound();
}

// Only reports the refusal. Nothing is credited, since the amount was paid when the popup opened;
// the daily reward differs here.
void BridgeCanvasMain::OnAdLevelUpX3Reject() { Analytics::OnAdReject(AdType::LevelUp); }

// When the player is short of diamonds the panel stays open, so the other choices remain
// available.
void BridgeCanvasMain::OnLevelUpDiamondBonusPressed() {
    if (PayDiamondBonus(levelUpScreenAmountCurrency)) {
        Widgets::SetShown(levelUpPanel, false);
        PlayUpgradePurchasedSound();
        // Ten diamonds have just been spent: with 15 before, 5 remain and the button turns
        // disabled.
        UpdateDiamondButton(levelUpDiamondBonusButton, kBonusDiamondCost);
    }
}

// ---- The return-to-game popup ----

void BridgeCanvasMain::OnUnpause(const BigNumber& amount) {
    // Kept for the ad and diamond rewards, and read as the base of the boost if the finance
    // manager is taken while this popup is open.
    unpausedScreenAmount = amount;
    PresentRewardAmount(kOffline, amount);
    UpdateDiamondButton(offlineDiamondBonusButton, kBonusDiamondCost);
    StartDelayedClose(*this, offlineExitButton);
    Widgets::SetShown(offlinePanel, true);
    // Credited on opening, so closing the popup without choosing anything still leaves the player
    // with the amount.
    Credit(amount);
    Analytics::OnAdShow(AdType::Unpaused);
}

void BridgeCanvasMain::OnUnpauseX3ButtonPress() {
    if (NoAds()) {
        OnUnpauseX3WatchVideoSuccess();
        return;
    }
    ShowRewardedFor(AdType::Unpaused);
}

void BridgeCanvasMain::OnUnpauseX3WatchVideoSuccess() {
    PayWatchedReward(offlinePanel, unpausedScreenAmount * 3.0f, AdType::Unpaused);
    PlayUpgradePurchasedSound();
}

void BridgeCanvasMain::OnAdUnpauseX3Reject() { Analytics::OnAdReject(AdType::Unpaused); }

// Hides the panel and reports the click, but pays nothing; OnUnpauseX3WatchVideoSuccess does the
// paying.
void BridgeCanvasMain::OnUnpauseWatchVideoButtonPress() {
    Widgets::SetShown(offlinePanel, false);
    Analytics::OnAdClick(AdType::Unpaused);
}

void BridgeCanvasMain::OnOfflineDiamondBonusPressed() {
    if (PayDiamondBonus(unpausedScreenAmount)) {
        Widgets::SetShown(offlinePanel, false);
        PlayUpgradePurchasedSound();
        UpdateDiamondButton(offlineDiamondBonusButton, kBonusDiamondCost);
    }
}

// ---- The gift box ----

void BridgeCanvasMain::OnEventButtonPressedFlyingCash() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    // Cleared on opening, not on payment, so the event button's flag is used up even if the gift
    // is then declined.
    game->flyingFoodEventButtonActive = false;
    const BigNumber base = GiftBaseAmount();
    // The boosted amount is what PresentRewardAmount expects and what the diamond bonus
    // multiplies. A base of 100 is kept as 150 with the finance manager, so 10 diamonds pay 750.
    // Nothing is credited at this point, unlike the level-up and return popups.
    flyingCashReward = game->financeManagerActive ? base * 1.5f : base;
    giftboxScreenAmount = flyingCashReward;
    StartDelayedClose(*this, giftboxExitButton);
    PresentRewardAmount(kGiftbox, flyingCashReward);
    UpdateDiamondButton(giftboxDiamondBonusButton, kBonusDiamondCost);
    const bool adReady = AdManager::instance && AdManager::instance->IsRewardedVideoReady();
    // The button can be pressed only if an ad is ready, or if the player needs none.
    Widgets::SetInteractable(giftboxActivateWatchVideoButton, adReady || game->noAds);
    Widgets::SetShown(giftboxActivationPanel, true);
    PlayDialogOpenSound();
}

void BridgeCanvasMain::OnEventFlyingCashWatchVideoButtonPress() {
    if (NoAds()) {
        // The base goes in without the finance manager's boost. The success handler pays it on top
        // of the payment made inside ActivateEventFlyingFood, so a base of 100 gives 200.
        OnEventFlyingCashWatchVideoSuccess(GiftBaseAmount());
        return;
    }
    Analytics::OnAdClick(AdType::FlyingCash);
    ShowRewardedFor(AdType::FlyingCash);
}

void BridgeCanvasMain::OnEventFlyingCashWatchVideoSuccess(const BigNumber& amount) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->lastAdTime = Time::time;
    game->ActivateEventFlyingFood();  // pays the base amount once itself
    // Cleared after ActivateEventFlyingFood, so the flag ends false whatever that call leaves in
    // it.
    game->flyingFoodEventButtonActive = false;
    Widgets::SetShown(giftboxActivationPanel, false);
    game->AddCurrency(amount);
    if (!game->noAds) {
        Analytics::OnAdGetReward(AdType::FlyingCash);
    }
}

void BridgeCanvasMain::OnGiftboxDiamondBonusPressed() {
    if (PayDiamondBonus(flyingCashReward)) {
        Widgets::SetShown(giftboxActivationPanel, false);
        PlayUpgradePurchasedSound();
        UpdateDiamondButton(giftboxDiamondBonusButton, kBonusDiamondCost);
    }
}

// ---- The daily reward ----

namespace {

// The daily reward of the furthest finished location; zero when the table is short.
BigNumber DailyRewardAmount(const BridgeCanvasMain& canvas) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    // The amount is looked up at each use and not stored, so a payout follows the furthest
    // location at the moment of the press. The index is tested for being negative before it is
    // used, and the size is cast to int so that the comparison stays signed.
    const int index = canvas.FindLastBridgeIndex();
    if (!data || index < 0 || index >= static_cast<int>(data->dailyRewardMultiplier.size())) {
        return BigNumber();
    }
    return data->dailyRewardMultiplier[index];
}

}  // namespace

void BridgeCanvasMain::CheckDailyReward() {
    const auto now = PlatformServices::Now();
    const auto last = Keys::LoadDateTime(Keys::DAILY_REWARD_TIME);
    // With no saved time the clock only starts: the first check gives no reward, and the first one
    // falls due a full interval later.
    if (!last) {
        Keys::SaveDateTime(Keys::DAILY_REWARD_TIME, now);
        return;
    }
    // An elapsed time of exactly the interval is enough. If the device clock was set back, the
    // difference is negative and the reward simply waits.
    if (now - *last < kDailyRewardInterval) {
        return;
    }
    // Set before the attempt to open, because OpenWaitingDailyReward may return early. The flag
    // then stays true and records that the reward is still owed.
    dailyRewardWaiting = true;
    OpenWaitingDailyReward();
}

// The daily reward opens once the welcome-back popup, shown or still to be paid, is closed;
// its time is saved only when it opens, so a game closed in between still owes it.
void BridgeCanvasMain::OpenWaitingDailyReward() {
    // This method does not test dailyRewardWaiting itself, so it must be called only when a reward
    // is due.
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (Widgets::IsShown(offlinePanel) || (game && game->onUnpauseFlag)) {
        return;
    }
    dailyRewardWaiting = false;
    CheckLocations(false);
    OnDailyReward();
    // The next interval runs from this opening, not from when the reward fell due: opened 30 hours
    // after the last one, it is due again 24 hours from now.
    Keys::SaveDateTime(Keys::DAILY_REWARD_TIME, PlatformServices::Now());
}

// Shows the amount without crediting it. The player is paid by one of the three outcomes: the ad,
// the diamonds or the refusal.
void BridgeCanvasMain::OnDailyReward() {
    StartDelayedClose(*this, dailyRewardExitButton);
    Widgets::SetLabel(dailyRewardCashAward, DailyRewardAmount(*this).GetString());
    PlayUpgradePurchasedSound();
    UpdateDiamondButton(dailyRewardDiamondBonusButton, kBonusDiamondCost);
    Widgets::SetShown(dailyRewardPanel, true);
}

// Despite the X2 in the name, the ad leads to OnDailyRewardX3WatchVideoSuccess and pays three
// times the amount.
void BridgeCanvasMain::OnDailyRewardX2Pressed() {
    if (NoAds()) {
        OnDailyRewardX3WatchVideoSuccess();
        return;
    }
    ShowRewardedFor(AdType::DailyReward);
}

void BridgeCanvasMain::OnDailyRewardX3WatchVideoSuccess() {
    const BigNumber amount = DailyRewardAmount(*this);
    Widgets::SetLabel(dailyRewardCashAward, amount.GetString());
    // This is the whole payment, as nothing was credited on opening: a reward of 200 pays 600.
    Credit(amount * 3.0f);
    PlayUpgradePurchasedSound();
    Widgets::SetShown(dailyRewardPanel, false);
}

// Refusing the ad is what pays the plain amount here, so this handler does more than report.
void BridgeCanvasMain::OnDailyRewardX3Reject() {
    Analytics::OnAdReject(AdType::DailyReward);
    Credit(DailyRewardAmount(*this));
}

// Pays five times the amount in place of the plain one, not in addition to it.
void BridgeCanvasMain::OnDailyRewardDiamondBonusPressed() {
    if (PayDiamondBonus(DailyRewardAmount(*this))) {
        Widgets::SetShown(dailyRewardPanel, false);
        PlayUpgradePurchasedSound();
        UpdateDiamondButton(dailyRewardDiamondBonusButton, kBonusDiamondCost);
    }
}

// ---- Diamonds for an ad ----

void BridgeCanvasMain::OnGetDiamondsWatchVideoSuccess() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    // The balance is changed directly, so the counter and the open popup's button are refreshed by
    // hand afterwards. Going from 6 to 11 diamonds passes the cost of 10 and enables a bonus
    // button that was disabled.
    game->diamonds += 5;
    UpdateDiamonds();
    UpdateOpenDiamondButtons();
    PlayUpgradePurchasedSound();
    // The shop asks for this ad; it closes with the reward (a player who leaves the ad early
    // keeps it open).
    Widgets::SetShown(shopScreen, false);
}

}  // namespace bw
