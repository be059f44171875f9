/*
 * Binds the bridge screen's scene objects, brings the screen to its first state and drives it
 * every frame. Reflect hands plain fields straight to the visitor and regroups location records,
 * tabs and upgrade buttons into lists or table-named fields. Awake publishes the shared instance,
 * Start fills labels and buttons from the game manager, and Update polls the panels that are open.
 * Balance, diamonds and manager ownership are pushed in by calls from outside the frame loop.
 * Awake, Start and the first Update depend on each other's order for the location picker, which is
 * shown, filled and only then hidden.
 */
#include "ui/bridge_canvas_main.h"

#include <algorithm>
#include <functional>

#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/render/render_components.h"
#include "game/bridge_game_manager.h"
#include "services/analytics.h"
#include "localization/localization_manager.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"
#include "world/bridge_audio_manager.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

// A list of records as one scene list per record field: "locationStatusCompleted": [a, b, c]
// sets that field of records 0, 1 and 2. The records grow to the longest list.
template <class Record>
class ParallelLists {
public:
    // Both arguments are kept as references, so the helper must not outlive the visitor or the
    // record vector; Reflect uses it as a local.
    ParallelLists(FieldVisitor& visitor, std::vector<Record>& records) : visitor(visitor), records(records) {}

    // Copies one member out of the current records, lets the visitor read or replace that list,
    // and queues a setter that writes it back. The records stay untouched until Finish, because
    // the final count is known only after the last list was visited.
    template <class Value>
    void Field(const char* name, Value Record::*member) {
        std::vector<Value> values;
        for (const Record& record : records) values.push_back(record.*member);
        visitor.Field(name, values);
        // Must come before the setter is built: the capture below moves values away, and its size
        // would no longer count.
        longest = std::max(longest, values.size());
        // The setter owns its list and its member pointer, so it stays valid after this call
        // returns. One vector can therefore hold setters for string and object members alike.
        setters.push_back([member, values = std::move(values)](std::vector<Record>& all) {
            // A record past the end of this list gets an empty value. With three names but two
            // sliders, record 2 keeps its name and has a null slider.
            for (size_t i = 0; i < all.size(); ++i) all[i].*member = i < values.size() ? values[i] : Value{};
        });
    }

    // Resizes the records and stores every list.
    void Finish() {
        // Never shrinks: four existing records and lists of three still give four, the last one
        // filled with empty values. The resize has to precede the setters, which only walk records
        // that already exist.
        records.resize(std::max(longest, records.size()));
        for (auto& set : setters) set(records);
    }

private:
    FieldVisitor& visitor;
    std::vector<Record>& records;
    std::vector<std::function<void(std::vector<Record>&)>> setters;
    size_t longest = 0;
};

}  // namespace

// Visits the scene-set fields under their string keys. The composite ones (locations, tabs,
// upgrade buttons) are taken apart for the visitor and put together again afterwards, so the same
// pass serves a visitor that reads the values and one that replaces them.
void BridgeCanvasMain::Reflect(FieldVisitor& visitor) {
    // Top bar.
    visitor.Field("cashCurrent", cashCurrent);
    visitor.Field("diamondsCurrent", diamondsCurrent);
    visitor.Field("playerLevelText", playerLevelText);
    visitor.Field("playerLevelSlider", playerLevelSlider);
    visitor.Field("levelUpButton", levelUpButton);

    // Location picker.
    visitor.Field("locationButton", locationButton);
    visitor.Field("locationPickerPanel", locationPickerPanel);
    visitor.Field("locationAlarmIcon", locationAlarmIcon);
    ParallelLists<LocationItem> items(visitor, locationItems);
    // The visitor sees the key, not the member's name, and the two can differ: locationItemNames
    // is the list of every record's locationItemName.
    items.Field("locationItemNames", &LocationItem::locationItemName);
    items.Field("locationName", &LocationItem::locationName);
    items.Field("locationStatusRoots", &LocationItem::locationStatusRoots);
    items.Field("locationStatusInProgress", &LocationItem::locationStatusInProgress);
    items.Field("locationStatusCompleted", &LocationItem::locationStatusCompleted);
    items.Field("locationStatusImage", &LocationItem::locationStatusImage);
    items.Field("locationSlider", &LocationItem::locationSlider);
    items.Field("sliderBackground", &LocationItem::sliderBackground);
    items.Field("locationSliderPercentageText", &LocationItem::locationSliderPercentageText);
    items.Field("upgradeButton", &LocationItem::upgradeButton);
    items.Field("visitButton", &LocationItem::visitButton);
    // Without this call the visited lists would be dropped and locationItems would stay as it was.
    items.Finish();

    // Completion tracker.
    visitor.Field("completionTrackingRoot", completionTrackingRoot);
    visitor.Field("completionSliderRed", completionSliderRed);
    visitor.Field("completionSliderBlue", completionSliderBlue);
    visitor.Field("completionSliderYellow", completionSliderYellow);
    visitor.Field("teamTimer", teamTimer);
    visitor.Field("teamTimerText", teamTimerText);
    visitor.Field("completionAwardImage", completionAwardImage);
    visitor.Field("completionAwardGoldSprite", completionAwardGoldSprite);
    visitor.Field("completionAwardBasicSprite", completionAwardBasicSprite);

    // Decoration panel.
    visitor.Field("decorationButton", decorationButton);
    visitor.Field("decorationPanel", decorationPanel);
    visitor.Field("decorationUpgradeButtonTemplate", decorationUpgradeButtonTemplate);
    visitor.Field("decorationUpgradeScrollviewContent", decorationUpgradeScrollviewContent);
    visitor.Field("decorationUpgradeAlert", decorationUpgradeAlert);

    // Upgrade panel: the tabs as lists by field, one object list per tab.
    std::vector<std::string> tabNames;
    std::vector<GameObject*> tabButtons;
    // Names and buttons leave the tabs as two parallel lists, since each is one field for the
    // visitor; the loop after the visit puts them back by index.
    for (const Tabs& tab : tabs) {
        tabNames.push_back(tab.tabName);
        tabButtons.push_back(tab.tabButton);
    }
    visitor.Field("tabNames", tabNames);
    visitor.Field("tabButtons", tabButtons);
    // One key per tab, in tab order. Raising kTabCount without adding a key here would leave a
    // null name at the end of the array.
    static constexpr const char* kTabObjectFields[UpgradeTable::kTabCount] = {"tabObjects0", "tabObjects1",
                                                                              "tabObjects2", "tabObjects3"};
    // Always runs over the fixed number of tabs: a list that came back short clears the name or
    // button of the remaining tabs, and entries beyond kTabCount are ignored.
    for (int i = 0; i < UpgradeTable::kTabCount; ++i) {
        tabs[i].tabName = i < static_cast<int>(tabNames.size()) ? tabNames[i] : std::string();
        tabs[i].tabButton = i < static_cast<int>(tabButtons.size()) ? tabButtons[i] : nullptr;
        // Each tab's objects are already a list, so they are visited in place and need no copying
        // back.
        visitor.Field(kTabObjectFields[i], tabs[i].tabObjects);
    }
    visitor.Field("tabsBackgroundImage", tabsBackgroundImage);
    visitor.Field("upgradesPanel", upgradesPanel);
    visitor.Field("bottomBarUpgradeSprite", bottomBarUpgradeSprite);
    visitor.Field("bottomBarUpgradeSpriteInactive", bottomBarUpgradeSpriteInactive);
    visitor.Field("bottomBarUpgradeSpriteMax", bottomBarUpgradeSpriteMax);
    ColorField(visitor, "bottomBarUpgradeColor", bottomBarUpgradeColor);
    ColorField(visitor, "bottomBarUpgradeColorInactive", bottomBarUpgradeColorInactive);
    ColorField(visitor, "bottomBarUpgradeColorMax", bottomBarUpgradeColorMax);
    // The keys come from the upgrade table, and the same row index picks the entry and the button.
    // Reordering the table moves both together, while a new row brings four more keys for the
    // scene.
    for (int row = 0; row < UpgradeTable::kCount; ++row) {
        const UpgradeEntry& entry = UpgradeTable::All()[row];
        UpgradeButton& button = upgradeButtons[row];
        visitor.Field(entry.buttonField, button.root);
        visitor.Field(entry.costField, button.costText);
        visitor.Field(entry.levelTextField, button.levelText);
        visitor.Field(entry.maxField, button.maxMarker);
    }

    // Panels and the event column.
    visitor.Field("settingsPanel", settingsPanel);
    visitor.Field("breakTimePanel", breakTimePanel);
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
    visitor.Field("eventPermanentCashDoubleBonus", eventPermanentCashDoubleBonus);
    visitor.Field("debugButton", debugButton);
    visitor.Field("eventSpeedRadialImage", eventSpeedRadialImage);
    visitor.Field("eventPowerRadialImage", eventPowerRadialImage);
    visitor.Field("eventCashRadialImage", eventCashRadialImage);
    visitor.Field("eventSpeedActiveTimer", eventSpeedActiveTimer);
    visitor.Field("eventPowerActiveTimer", eventPowerActiveTimer);
    visitor.Field("eventCashActiveTimer", eventCashActiveTimer);
    visitor.Field("eventParentCash", eventParentCash);
    visitor.Field("doubleCashAdButton", doubleCashAdButton);
    visitor.Field("doubleCashAdButtonTimeIndicator", doubleCashAdButtonTimeIndicator);
    visitor.Field("doubleCashAdTimerRoot", doubleCashAdTimerRoot);
    visitor.Field("doubleCashAdTimer", doubleCashAdTimer);
    visitor.Field("eventBoughtPowerMultiplier", eventBoughtPowerMultiplier);
    visitor.Field("eventBoughtPowerTimer", eventBoughtPowerTimer);
    visitor.Field("eventBoughtSpeedMultiplier", eventBoughtSpeedMultiplier);
    visitor.Field("eventBoughtSpeedTimer", eventBoughtSpeedTimer);

    // The boost screen and the gift box.
    visitor.Field("boostScreen", boostScreen);
    visitor.Field("boostIcon", boostIcon);
    visitor.Field("boostIconSprites", boostIconSprites);
    visitor.Field("boostNameText", boostNameText);
    visitor.Field("boostDescriptionText", boostDescriptionText);
    visitor.Field("boostDurationText", boostDurationText);
    visitor.Field("boostDiamondBuyButton", boostDiamondBuyButton);
    visitor.Field("boostWatchAdButton", boostWatchAdButton);
    visitor.Field("boostConstructionManagerPopup", boostConstructionManagerPopup);
    visitor.Field("boostConstructionManagerIcon", boostConstructionManagerIcon);
    visitor.Field("giftboxExitButton", giftboxExitButton);
    visitor.Field("giftboxCashAward", giftboxCashAward);
    visitor.Field("giftboxActivateWatchVideoButton", giftboxActivateWatchVideoButton);
    visitor.Field("giftboxDiamondBonusButton", giftboxDiamondBonusButton);
    // Popup fields such as levelUpExitButton and teamDoneScreen are not named in this method; the
    // same visitor is passed on for them.
    ReflectPopups(visitor);

    // The banner's room, sleep texts.
    visitor.Field("bannerAvoidingElements", bannerAvoidingElements);
    visitor.Field("sleepTextTemplate", sleepTextTemplate);
    visitor.Field("sleepTextParent", sleepTextParent);
    visitor.Field("sleepTextInterval", sleepTextInterval);

    // Settings, the rating prompt, the debug panel.
    visitor.Field("offIconMusic", offIconMusic);
    visitor.Field("offIconSound", offIconSound);
    visitor.Field("offIconVibration", offIconVibration);
    visitor.Field("offIconAnalytics", offIconAnalytics);
    visitor.Field("rateUsPanel", rateUsPanel);
    visitor.Field("rateUsExitButton", rateUsExitButton);
    visitor.Field("rateUsFeedbackLink", rateUsFeedbackLink);
    visitor.Field("rateUsHideOnRejectionElements", rateUsHideOnRejectionElements);
    visitor.Field("debugPanel", debugPanel);
    visitor.Field("debugHidableUI", debugHidableUI);

    // The shop and the managers.
    visitor.Field("shopScreen", shopScreen);
    visitor.Field("shopButton", shopButton);
    visitor.Field("watchAdGetDiamondsButton", watchAdGetDiamondsButton);
    visitor.Field("noAdsButton", noAdsButton);
    visitor.Field("permanentCashBonusButton", permanentCashBonusButton);
    visitor.Field("infiniteDiamondsButton", infiniteDiamondsButton);
    visitor.Field("timeWarpGain1", timeWarpGain1);
    visitor.Field("timeWarpGain2", timeWarpGain2);
    visitor.Field("timeWarpGain3", timeWarpGain3);
    visitor.Field("restorePurchasesButton", restorePurchasesButton);
    visitor.Field("financeManagerScreen", financeManagerScreen);
    visitor.Field("financeManagerMainButton", financeManagerMainButton);
    visitor.Field("financeManagerMainButtonImage", financeManagerMainButtonImage);
    visitor.Field("financeManagerSprites", financeManagerSprites);
    visitor.Field("financeManagerScreenIcon", financeManagerScreenIcon);
    visitor.Field("buyFinanceManagerButton", buyFinanceManagerButton);
    visitor.Field("constructionManagerScreen", constructionManagerScreen);
    visitor.Field("constructionManagerMainButton", constructionManagerMainButton);
    visitor.Field("constructionManagerMainButtonImage", constructionManagerMainButtonImage);
    visitor.Field("constructionManagerSprites", constructionManagerSprites);
    visitor.Field("constructionManagerScreenIcon", constructionManagerScreenIcon);
    visitor.Field("buyConstructionManagerButton", buyConstructionManagerButton);

    // Templates and helpers.
    visitor.Field("cashEarnTemplate", cashEarnTemplate);
    visitor.Field("cashEarnParticle", cashEarnParticle);
    visitor.Field("clickFeedbackTemplate", clickFeedbackTemplate);
    visitor.Field("handSprite", handSprite);
    visitor.Field("tapToSpeedText", tapToSpeedText);
    visitor.Field("particleEffectLayer", particleEffectLayer);

    ColorField(visitor, "diamondsEnabledColor", diamondsEnabledColor);
    ColorField(visitor, "diamondsDisabledColor", diamondsDisabledColor);
    ColorField(visitor, "textYellow", textYellow);
    ColorField(visitor, "headerGreen", headerGreen);
}

// ---- Life cycle ----

void BridgeCanvasMain::Awake() {
    // The canvas that wakes last becomes the shared one; OnDestroy is the counterpart.
    instance = this;
    // The second argument is the value for a save without the key, so on a new game no tab counts
    // as pressed yet.
    isRedTabPressed = Keys::LoadBool(Keys::TUTORIAL_RED_TAB, false);
    isBlueTabPressed = Keys::LoadBool(Keys::TUTORIAL_BLUE_TAB, false);
    isYellowTabPressed = Keys::LoadBool(Keys::TUTORIAL_YELLOW_TAB, false);
    // Shown so that the first frame fills the list; that frame hides it again.
    Widgets::SetShown(locationPickerPanel, true);
    CollectShopEntries();
}

void BridgeCanvasMain::Start() {
    // Before the first upgrade buttons and the level label are filled in.
    localizedLevelString = LocalizedLevelWord();
    // Tells the first Update to hide the picker that Awake left shown.
    isLocationPickerClosed = false;
    BuildDecorationList();
    CheckDailyReward();
    ReadShownOnceFlags();
    SetUpRatingTimer();

    const BridgeGameManager* game = BridgeGameManager::instance;
    // The pointer and the tap hint belong to the first bridge only. A missing game manager is
    // treated like any other bridge, so both are hidden then too.
    if (!game || game->bridgeName != BridgeGameManager::kFirstBridgeName) {
        Widgets::SetShown(handSprite, false);
        Widgets::SetShown(tapToSpeedText, false);
    }
    Widgets::SetShown(locationAlarmIcon, false);
    Widgets::SetShown(decorationUpgradeAlert, false);
    SetUpCompletionTracker();

    // The null test comes first in the condition, so a scene without a game manager hides the
    // indicator instead of reading through a null pointer.
    Widgets::SetShown(eventPermanentCashDoubleBonus, game && game->permanentDoubleCashBonusActive);
    UpdateDiamonds();
    Widgets::SetShown(debugButton, game && game->cheatsEnabled);

    CheckEvents();
    // These five calls give the upgrade buttons their first look. Update does not repeat them, so
    // a later change of level or balance needs its own refresh.
    CheckGlobalUpgradeGain();
    CheckGlobalUpgradeSpeed();
    CheckWorkerUpgradesBlue();
    CheckWorkerUpgradesRed();
    CheckWorkerUpgradesYellow();
    // Comes last, when the labels, the event column and the upgrade buttons have already been
    // filled once.
    GrantOwedStorePurchases();
}

void BridgeCanvasMain::Update() {
    // Computed once ahead of the other steps, so everything that pulses during this Update shares
    // the same phase.
    pulseWave = HudFormat::PulseWave(Time::time);
    // Asked again each frame until medalRestored is set, then skipped for the rest of the scene.
    if (!medalRestored) {
        RestoreMedal();
    }
    // This check and the next depend on a panel being visible, so a closed panel costs only the
    // visibility test.
    if (Widgets::IsShown(breakTimePanel)) {
        CheckLunchBreakTap();
    }
    if (Widgets::IsShown(teamDoneScreen)) {
        RefreshTeamDoneWatchButton();
    }
    if (dailyRewardWaiting) {
        OpenWaitingDailyReward();
    }
    CheckSettings();
    RunRatingTimer();
    UpdatePlayerLevel();
    CheckEvents();
    MoveClearOfBanner();
    SpawnSleepTexts();
    UpdateAlertsAndCompletionTracker();
    // Filling must come before the hiding below. On the first frame the panel is still shown from
    // Awake, so the list is filled once; hiding it first would make this test fail and leave the
    // list empty until the picker is opened.
    if (Widgets::IsShown(locationPickerPanel)) {
        CheckLocations(true);
    }
    // Runs once after Start. With the flag set, a picker the player opens later stays open and is
    // refreshed by the step above on every frame.
    if (!isLocationPickerClosed) {
        Widgets::SetShown(locationPickerPanel, false);
        isLocationPickerClosed = true;
    }
}

void BridgeCanvasMain::OnDestroy() {
    // When scenes change, the next canvas may wake before this one is destroyed; clearing without
    // the test would erase the newer instance.
    if (instance == this) {
        instance = nullptr;
    }
}

// ---- Calls of the game state ----

void BridgeCanvasMain::UpdateCurrency(const BigNumber& balance) {
    // Called every frame; the text is written again only for another balance.
    if (cashShown && balance == cashShownBalance) {
        return;
    }
    // The flag marks that a balance has been written at all. Without it, a first balance equal to
    // the default cashShownBalance would count as unchanged and the label would never be filled.
    cashShown = true;
    cashShownBalance = balance;
    char text[BigNumber::kMaxStringLength];
    const size_t length = balance.WriteString(text, sizeof text);
    // The cap keeps the view inside the buffer even if the reported length reaches or exceeds its
    // size. The view points into the local array, so the text is copied into cashCurrentText
    // before the method returns.
    const std::string_view shown(text, std::min(length, sizeof text - 1));
    // A second filter after the balance test: two different balances can have the same short form,
    // and the label is then left alone.
    if (shown != cashCurrentText) {
        cashCurrentText.assign(shown);
        Widgets::SetLabel(cashCurrent, cashCurrentText);
    }
}

// Reads the diamonds from the game manager instead of taking them as an argument, so call it after
// they have changed. Without a game it shows 0. Unlike UpdateCurrency it has no test for an
// unchanged value and writes the label on every call.
void BridgeCanvasMain::UpdateDiamonds() {
    const int diamonds = BridgeGameManager::instance ? BridgeGameManager::instance->diamonds : 0;
    diamondsCurrentText = HudFormat::DiamondsText(diamonds);
    Widgets::SetLabel(diamondsCurrent, diamondsCurrentText);
}

void BridgeCanvasMain::UpdateManagerIcons(bool financeOwned, bool constructionOwned) {
    // Both flags have to be stored before ShowManagerIcons, which receives no arguments.
    financeManagerIconOwned = financeOwned;
    constructionManagerIconOwned = constructionOwned;
    ShowManagerIcons();
}

// ---- Sounds ----

void BridgeCanvasMain::PlayUpgradePurchasedSound() {
    // The audio manager is looked up at each call and not kept, as in the four sound methods
    // below; a scene without one stays silent and the caller need not check.
    if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayUpgradePurchasedSound();
}

void BridgeCanvasMain::PlayDialogCloseSound() {
    if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayDialogCloseSound();
}

void BridgeCanvasMain::PlayDialogOpenSound() {
    if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayDialogOpenSound();
}

void BridgeCanvasMain::PlayBasicClickSound() {
    if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayButtonBasicClickSound();
}

void BridgeCanvasMain::PlayUpgradePlacedSound() {
    if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayUpgradePlacedSound();
}

// ---- Hooks that later issues fill ----

// The completion tracker's calls: a team's screen (the ending for YELLOW), the confetti.
void BridgeCanvasMain::OpenCompletionScreen(WorkerColor color) { DisplayTeamDoneAlert(color); }

void BridgeCanvasMain::StartConfetti() { StartConfette(); }

std::string BridgeCanvasMain::LocalizedLevelWord() {
    // Asks the localization manager on every call. Start keeps the answer in localizedLevelString,
    // so that copy does not follow a later change of language by itself.
    return LocalizationManager::GetManager().GetLocalizedString(kLevelTextID);
}

std::string BridgeCanvasMain::LocalizedText(int id) {
    return LocalizationManager::GetManager().GetLocalizedString(id);
}

void BridgeCanvasMain::ReportUpgrade(const UpgradeEntry& entry) const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // The entry holds a pointer to the game manager's level member, so one method serves every
    // row. It reads the level at the time of the call: reporting after a purchase from level 4 to
    // 5 sends 5, reporting before it would send 4. Without a game the level is 0.
    Analytics::OnUpgrade(entry.reportedTab, entry.reportedUpgrade, game ? game->*entry.level : 0);
}

void BridgeCanvasMain::ReportClickUI(const char* buttonName) const { Analytics::OnClickUI(buttonName); }

}  // namespace bw
