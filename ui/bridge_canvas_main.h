#pragma once
// BridgeCanvasMain: the one controller of a bridge scene's screen. It owns the top bar
// (balance, diamonds, player level and its progress, the level-up button), the event-button
// column, the upgrade panel and its tabs, the popups, the location picker, the completion
// tracker, the decoration panel's hooks and the floating amount texts. It holds no game state
// beyond a few presentation flags: it reads the game manager, the economy tables and the
// segment manager through their `instance`, and changes the game only through their
// operations (the purchases write the balance and the levels directly).
//
//   BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
//   canvas->UpdateCurrency(game->currency);
//   canvas->TurnCoorespondingTab(2);               // the BLUE team's tab
//   canvas->OnUpgradeWorkerPowerButtonPressedBlue();
//
// The definition is split by concern: bridge_canvas_main.cpp (fields, life cycle, the calls of
// the game state), canvas_hud.cpp (top bar, location picker, completion tracker, alerts,
// floating amounts, decoration hooks), canvas_upgrades.cpp (the upgrade panel and its tabs),
// canvas_events.cpp (the event-button column, the boost screen, the ad double cash),
// canvas_popups.cpp (the reward popups), popup_screens.cpp (team done, the
// ending, confetti, the lunch break), canvas_ambient.cpp (the
// banner's room and the sleep texts), canvas_settings.cpp (settings, the rating prompt, the
// maker's links), canvas_debug_panel.cpp (the debug panel and the bridge changes),
// canvas_actions.cpp (the operations scene controls bind by name). The upgrades themselves are
// one table (ui/upgrade_table.h); the texts and pulses are plain rules (ui/hud_format.h).

#include <array>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "construction/worker_types.h"
#include "core/big_number.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "ui/upgrade_table.h"

namespace bw {

class ShopDiamondBuyData;
class ShopProductButton;
class UiProgressBar;

class BridgeCanvasMain : public Component {
public:
    // One bridge of the location picker, in bridge order.
    struct LocationItem {
        std::string locationItemName;                    // the bridge whose percentage it shows
        GameObject* locationName = nullptr;              // label with the bridge's name
        GameObject* locationStatusRoots = nullptr;       // shown once the bridge is begun
        GameObject* locationStatusInProgress = nullptr;
        GameObject* locationStatusCompleted = nullptr;   // shown once that bridge is finished
        GameObject* locationStatusImage = nullptr;
        GameObject* locationSlider = nullptr;            // progress bar
        GameObject* sliderBackground = nullptr;
        GameObject* locationSliderPercentageText = nullptr;
        GameObject* upgradeButton = nullptr;             // the way to the next bridge
        GameObject* visitButton = nullptr;
    };

    // One tab of the upgrade panel: its name, its button and the objects shown with it (the
    // first is the tab's content panel).
    struct Tabs {
        std::string tabName;
        GameObject* tabButton = nullptr;
        std::vector<GameObject*> tabObjects;
    };

    // The four parts of one upgrade button (rows of UpgradeTable).
    struct UpgradeButton {
        GameObject* root = nullptr;       // the button
        GameObject* costText = nullptr;
        GameObject* levelText = nullptr;
        GameObject* maxMarker = nullptr;
    };

    // What the last payout asked to show rising from a built segment.
    struct FloatingAmount {
        BigNumber amount;
        glm::vec3 position{0.0f};
    };

    // ---- set by the scene ----

    // Top bar.
    GameObject* cashCurrent = nullptr;        // labels
    GameObject* diamondsCurrent = nullptr;
    GameObject* playerLevelText = nullptr;
    GameObject* playerLevelSlider = nullptr;  // progress bar, 0..1
    GameObject* levelUpButton = nullptr;

    // Location picker.
    GameObject* locationButton = nullptr;
    GameObject* locationPickerPanel = nullptr;
    GameObject* locationAlarmIcon = nullptr;
    std::vector<LocationItem> locationItems;

    // Completion tracker.
    GameObject* completionTrackingRoot = nullptr;
    GameObject* completionSliderRed = nullptr;  // progress bars
    GameObject* completionSliderBlue = nullptr;
    GameObject* completionSliderYellow = nullptr;
    GameObject* teamTimer = nullptr;
    GameObject* teamTimerText = nullptr;
    GameObject* completionAwardImage = nullptr;     // the medal
    std::string completionAwardGoldSprite = "medal_gold";
    std::string completionAwardBasicSprite = "medal_basic";

    // Decoration panel.
    GameObject* decorationButton = nullptr;
    GameObject* decorationPanel = nullptr;
    GameObject* decorationUpgradeButtonTemplate = nullptr;
    GameObject* decorationUpgradeScrollviewContent = nullptr;
    GameObject* decorationUpgradeAlert = nullptr;

    // Upgrade panel.
    std::array<Tabs, UpgradeTable::kTabCount> tabs;   // general, red, blue, yellow
    GameObject* tabsBackgroundImage = nullptr;
    GameObject* upgradesPanel = nullptr;
    // The three button pictures, each a sprite with its tint: can buy, cannot buy now, finished.
    std::string bottomBarUpgradeSprite = "button";
    std::string bottomBarUpgradeSpriteInactive = "button";
    std::string bottomBarUpgradeSpriteMax = "button";
    glm::vec4 bottomBarUpgradeColor{0.27f, 0.75f, 0.33f, 1.0f};
    glm::vec4 bottomBarUpgradeColorInactive{0.62f, 0.64f, 0.68f, 1.0f};
    glm::vec4 bottomBarUpgradeColorMax{0.96f, 0.72f, 0.18f, 1.0f};
    std::array<UpgradeButton, UpgradeTable::kCount> upgradeButtons;  // by UpgradeTable row

    // Panels: these four block the tap speed-up (and the camera) while shown.
    GameObject* settingsPanel = nullptr;
    GameObject* breakTimePanel = nullptr;
    // Reward popups.
    GameObject* levelUpPanel = nullptr;
    GameObject* offlinePanel = nullptr;
    GameObject* giftboxActivationPanel = nullptr;
    // The event-button column: offers, running-event indicators and bought-boost indicators.
    // The game moves a new offer or indicator to the first place of its column.
    GameObject* eventCash = nullptr;
    GameObject* eventSpeed = nullptr;
    GameObject* eventPower = nullptr;
    GameObject* eventCashActive = nullptr;
    GameObject* eventSpeedActive = nullptr;
    GameObject* eventPowerActive = nullptr;
    GameObject* eventBoughtSpeedBonus = nullptr;
    GameObject* eventBoughtPowerBonus = nullptr;
    GameObject* eventPermanentCashDoubleBonus = nullptr;
    GameObject* debugButton = nullptr;
    // The offers' rings (pictures filled 1 to 0 as the offer runs out) and the running events'
    // countdown labels.
    GameObject* eventSpeedRadialImage = nullptr;
    GameObject* eventPowerRadialImage = nullptr;
    GameObject* eventCashRadialImage = nullptr;
    GameObject* eventSpeedActiveTimer = nullptr;
    GameObject* eventPowerActiveTimer = nullptr;
    GameObject* eventCashActiveTimer = nullptr;
    // The flying gift: a button anchored at the canvas's lower-left corner, moved every frame.
    GameObject* eventParentCash = nullptr;
    // The ad double cash: its offer button with a label, and the running bonus's countdown.
    GameObject* doubleCashAdButton = nullptr;
    GameObject* doubleCashAdButtonTimeIndicator = nullptr;
    GameObject* doubleCashAdTimerRoot = nullptr;
    GameObject* doubleCashAdTimer = nullptr;
    // The bought boosts' labels ("x2" / "x4" and the time left).
    GameObject* eventBoughtPowerMultiplier = nullptr;
    GameObject* eventBoughtPowerTimer = nullptr;
    GameObject* eventBoughtSpeedMultiplier = nullptr;
    GameObject* eventBoughtSpeedTimer = nullptr;

    // The boost screen, opened by an event offer: take the event with an ad or 10 diamonds.
    GameObject* boostScreen = nullptr;
    GameObject* boostIcon = nullptr;
    std::vector<std::string> boostIconSprites{"boost_power", "boost_speed", "boost_cash"};  // by BoostEvent
    GameObject* boostNameText = nullptr;
    GameObject* boostDescriptionText = nullptr;
    GameObject* boostDurationText = nullptr;
    GameObject* boostDiamondBuyButton = nullptr;
    GameObject* boostWatchAdButton = nullptr;
    GameObject* boostConstructionManagerPopup = nullptr;  // the reminder offering the manager
    GameObject* boostConstructionManagerIcon = nullptr;   // shown while the manager is owned

    // The gift-box popup's controls (the panel is giftboxActivationPanel).
    GameObject* giftboxExitButton = nullptr;
    GameObject* giftboxCashAward = nullptr;
    GameObject* giftboxActivateWatchVideoButton = nullptr;
    GameObject* giftboxDiamondBonusButton = nullptr;

    // The level-up, offline and gift-box popups: close button, amount label, the finance
    // manager's boosted icon and reminder (with its text), the diamond and watch buttons.
    GameObject* levelUpExitButton = nullptr;
    GameObject* levelUpCashAward = nullptr;
    GameObject* levelUpFinanceManagerBoostedIcon = nullptr;
    GameObject* levelUpFinanceManagerPopup = nullptr;
    GameObject* levelUpFinanceManagerPopupText = nullptr;
    GameObject* levelUpDiamondBonusButton = nullptr;
    GameObject* levelUpGetTripleButton = nullptr;
    GameObject* offlineExitButton = nullptr;
    GameObject* offlineCashAward = nullptr;
    GameObject* offlineFinanceManagerBoostedIcon = nullptr;
    GameObject* offlineFinanceManagerPopup = nullptr;
    GameObject* offlineFinanceManagerPopupText = nullptr;
    GameObject* offlineDiamondBonusButton = nullptr;
    GameObject* offlineGetTripleButton = nullptr;
    GameObject* giftboxFinanceManagerBoostedIcon = nullptr;
    GameObject* giftboxFinanceManagerPopup = nullptr;
    GameObject* giftboxFinanceManagerPopupText = nullptr;
    // The daily-reward popup.
    GameObject* dailyRewardPanel = nullptr;
    GameObject* dailyRewardExitButton = nullptr;
    GameObject* dailyRewardCashAward = nullptr;
    GameObject* dailyRewardActivateWatchVideoButton = nullptr;
    GameObject* dailyRewardDiamondBonusButton = nullptr;
    // The completion screen of a team (RED, BLUE); the grey-out hides once a team was in time.
    GameObject* teamDoneScreen = nullptr;
    GameObject* teamDoneBonusGrayout = nullptr;
    GameObject* teamDoneBonusGrayoutHint = nullptr;
    GameObject* teamNameText = nullptr;
    GameObject* teamDoneIcon = nullptr;
    std::vector<std::string> workerIconSprites{"icon_beam", "icon_bucket"};  // 0 red, 1 blue
    GameObject* teamDoneWatchAdButton = nullptr;
    GameObject* teamDoneClaimBonusButton = nullptr;
    // The finished bridge: the way to the next bridge with its in-time / late elements, and the
    // completed message.
    GameObject* endingButton = nullptr;
    std::vector<GameObject*> endingButtonFastElements;
    std::vector<GameObject*> endingButtonLateElements;
    GameObject* endingBridgeCompletedMessage = nullptr;
    // The lunch break's sandwich: a filled picture, 1 (whole) to 0 (eaten).
    GameObject* sandwichSprite = nullptr;

    // Elements that move up by the ad banner's height while it shows (the upgrade panel).
    std::vector<GameObject*> bannerAvoidingElements;

    // A sleep text rises over a worker with nothing to do, one every sleepTextInterval seconds
    // (none without the template), under sleepTextParent (drawn over the scene, under the HUD).
    GameObject* sleepTextTemplate = nullptr;
    GameObject* sleepTextParent = nullptr;
    float sleepTextInterval = 2.0f;

    // Settings: the marks shown over a switch that is off (canvas_settings.cpp).
    GameObject* offIconMusic = nullptr;
    GameObject* offIconSound = nullptr;
    GameObject* offIconVibration = nullptr;
    GameObject* offIconAnalytics = nullptr;
    // The rating prompt: its panel, the controls of its feedback view, and the objects of its
    // question view (hidden once the player declines).
    GameObject* rateUsPanel = nullptr;
    GameObject* rateUsExitButton = nullptr;
    GameObject* rateUsFeedbackLink = nullptr;
    std::vector<GameObject*> rateUsHideOnRejectionElements;
    // The debug panel (canvas_debug_panel.cpp), what its switch hides, and the label of the
    // time scale (the scene object named "DebugTextSpeed").
    GameObject* debugPanel = nullptr;
    std::vector<GameObject*> debugHidableUI;

    // The shop (canvas_shop.cpp): its screen and the button that opens it, the entries that
    // are taken once, the labels of what the three time warps earn, the restore control.
    GameObject* shopScreen = nullptr;
    GameObject* shopButton = nullptr;
    GameObject* watchAdGetDiamondsButton = nullptr;
    GameObject* noAdsButton = nullptr;
    GameObject* permanentCashBonusButton = nullptr;
    GameObject* infiniteDiamondsButton = nullptr;
    GameObject* timeWarpGain1 = nullptr;  // 5, 15 and 30 minutes
    GameObject* timeWarpGain2 = nullptr;
    GameObject* timeWarpGain3 = nullptr;
    GameObject* restorePurchasesButton = nullptr;
    // The managers (canvas_managers.cpp): each a screen, a top-bar button with its picture,
    // two pictures ([0] not owned, [1] owned), the screen's picture and the take button.
    GameObject* financeManagerScreen = nullptr;
    GameObject* financeManagerMainButton = nullptr;
    GameObject* financeManagerMainButtonImage = nullptr;
    std::vector<std::string> financeManagerSprites{"plus", "check"};
    GameObject* financeManagerScreenIcon = nullptr;
    GameObject* buyFinanceManagerButton = nullptr;
    GameObject* constructionManagerScreen = nullptr;
    GameObject* constructionManagerMainButton = nullptr;
    GameObject* constructionManagerMainButtonImage = nullptr;
    std::vector<std::string> constructionManagerSprites{"plus", "check"};
    GameObject* constructionManagerScreenIcon = nullptr;
    GameObject* buyConstructionManagerButton = nullptr;

    // Templates and helpers.
    GameObject* cashEarnTemplate = nullptr;       // the floating amount text
    GameObject* cashEarnParticle = nullptr;       // the coin burst shown with it
    GameObject* clickFeedbackTemplate = nullptr;  // the tap marker the game manager copies
    GameObject* handSprite = nullptr;             // the tutorial's pointer and hint
    GameObject* tapToSpeedText = nullptr;
    // The picture covering the screen that shows the particle camera's image (a UiRawImage;
    // the camera controller sets it up).
    GameObject* particleEffectLayer = nullptr;

    // Colours the popups and the shop use (they arrive later).
    glm::vec4 diamondsEnabledColor{84 / 255.0f, 231 / 255.0f, 234 / 255.0f, 1.0f};
    glm::vec4 diamondsDisabledColor{180 / 255.0f, 182 / 255.0f, 190 / 255.0f, 1.0f};
    glm::vec4 textYellow{1.0f, 189 / 255.0f, 0.0f, 1.0f};
    glm::vec4 headerGreen{17 / 255.0f, 168 / 255.0f, 64 / 255.0f, 1.0f};

    // ---- kept ----

    std::string localizedLevelString = "Level";  // text 108, read on the first frame
    std::string cashCurrentText;      // the balance, short form
    BigNumber cashShownBalance;       // the balance cashCurrentText was written from
    bool cashShown = false;
    std::string diamondsCurrentText;  // the diamonds in decimal, "∞" above 10000000
    std::string teamTimerString;      // what teamTimerText shows
    long teamTimerWholeSeconds = -1;  // the whole seconds teamTimerString was made from
    std::string playerLevelString;    // what playerLevelText shows
    bool isLocationPickerClosed = false;
    bool isbuttonsAnimationDone = false;       // shown-once "buttonAnim"
    bool isTeamDoneAlertRedShown = false;      // shown-once "red", "blue", "yellow"
    bool isTeamDoneAlertBlueShown = false;
    bool isTeamDoneAlertYellowShown = false;
    bool isConfetteShown = false;              // shown-once "confette"
    bool isDecorationAlertFirstTime = false;   // shown-once "decoAnim"
    int lastOpenDecorationsCount = 0;
    // The decoration marker's counts and what they were counted from: they change only when the
    // asphalt reaches a row or a decoration is bought, and the marker asks every frame.
    struct DecorationMarkerInputs {
        const void* decorations = nullptr;
        const void* segments = nullptr;
        int count = -1;
        float asphaltSize = 0.0f;
        uint64_t boughtChanges = ~uint64_t{0};  // BridgeDecorationButton::UpgradesBoughtChanges()
    };
    DecorationMarkerInputs decorationMarkerInputs;
    int decorationMarkerUnlocked = 0;        // UnlockedDecorationCount() of those inputs
    bool decorationMarkerWaiting = false;    // AnyUnlockedDecorationNotBought() of those inputs
    // The bars of the three completion sliders, set every frame; looked up again only when the
    // slider object changes (canvas objects keep their components).
    std::array<GameObject*, 3> completionBarObjects{};
    std::array<UiProgressBar*, 3> completionBars{};
    bool isRedTabPressed = false;              // saved "TUTORIAL_RED_TAB", ...
    bool isBlueTabPressed = false;
    bool isYellowTabPressed = false;
    bool medalGold = false;                    // the medal shows completionAwardGoldSprite
    BigNumber flyingCashReward;
    BigNumber levelUpScreenAmountCurrency;
    BigNumber unpausedScreenAmount;
    BigNumber giftboxScreenAmount;             // what the gift-box popup shows (popups)
    FloatingAmount lastFloatingAmount;
    int floatingAmountCount = 0;               // payouts shown rising from a segment
    std::array<bool, 3> teamMedalComplete{};   // by WorkerColor: that colour's time ran out
    bool financeManagerIconOwned = false;
    bool constructionManagerIconOwned = false;
    int upgradePanelRefreshCount = 0;          // RefreshUpgradePanels calls that refreshed a tab
    int constructionManagerReminderCounter = 0;  // 0 or 1: the boost screen's reminder shows at 0
    int financeManagerReminderCounter = 0;     // 0 or 1: the three popups' reminders show at 0
    int boostScreenEvent = -1;                 // the BoostEvent the boost screen was opened for
    float bannerInset = 0.0f;                  // how far bannerAvoidingElements are moved up now
    int sleepTextCount = 0;                    // sleep texts created in this scene
    bool rateUsSeenFirstTime = false;          // saved "RATE_US_SEEN_FIRST_TIME"
    bool rateUsComplete = false;               // saved "RATE_US_COMPLETE"
    float rateUsTimer = 0.0f;                  // seconds of play until the prompt shows again
    bool debugHideUI = false;
    int cheatButtonCounter = 0;
    float lastCheatButtonClickTime = 0.0f;     // game time of the last press of the cheat control
    // What each upgrade button shows, by UpgradeTable row (kept also without wired objects).
    std::array<UpgradeButtonState, UpgradeTable::kCount> upgradeButtonStates{};
    // The shop's entries, collected from the shop screen at creation (canvas_shop.cpp).
    std::vector<ShopDiamondBuyData*> shopDiamondBuyButtons;
    int shopDiamondBuyButtonCount = 0;
    std::vector<ShopProductButton*> shopProductButtons;

    // The text of the word before every level number.
    static constexpr int kLevelTextID = 108;
    // The debug panel's speed factor ("{}" in it is the factor).
    static constexpr int kDebugSpeedTextID = 618;

    // Seconds of play between two showings of the rating prompt.
    static constexpr float kRateUsInterval = 240.0f;

    // The canvas of the running bridge scene, or null.
    static inline BridgeCanvasMain* instance = nullptr;

    // ---- called by other components (bridge_canvas_main.cpp, canvas_hud.cpp) ----

    // The balance label shows the balance in short form.
    void UpdateCurrency(const BigNumber& balance);
    // The diamond label shows the game manager's diamonds ("∞" above 10000000).
    void UpdateDiamonds();
    // Refreshes the diamond button of the first open popup (or the boost screen).
    void UpdateOpenDiamondButtons();
    // Refreshes the location list (percentages, status markers, the next bridge's button).
    void CheckLocations(bool fromButton);
    // One past the last location whose completed marker is shown; 0 when none is.
    int FindLastBridgeIndex() const;
    // True when location k's completed marker is shown (it then pays passive income).
    bool IsLocationCompleted(size_t k) const;
    // A payout at a built segment: the amount rises from there when show is true.
    void OnAddCurrencyFromMadeSegment(const BigNumber& amount, const glm::vec3& position, bool show);
    // The same at the pointer's position (the lunch-break taps).
    void OnAddCurrencyFromLunchBreakSegmentIE(const BigNumber& amount, bool show);
    // That colour's completion time ran out: logs "UPDATE: " + the colour's name; the medal
    // turns plain unless that colour's alert was shown.
    void UpdateTeamCompletionMedal(WorkerColor color);
    // Reveals a bought decoration once delay seconds have passed with its panel closed.
    void StartUpgradeCounter(int decorationIndex, float delay);
    // The decoration's reveal at the end of StartUpgradeCounter.
    void RevealDecoration(int decorationIndex);
    // Fills the decoration panel's list: one copy of the entry template per decoration.
    void BuildDecorationList();
    // The upgrade-purchased sound (every purchase, decorations included).
    void PlayUpgradePurchasedSound();
    // Grows the object's scale from start to end over a second, after delay seconds.
    void AnimateButton(GameObject* object, const glm::vec3& start, const glm::vec3& end, float delay);
    // Opens the level-up popup with the reward and credits it once more.
    void LevelUp(const BigNumber& amount);
    // Opens the offline popup with the reward and credits it.
    void OnUnpause(const BigNumber& amount);
    // The top bar's manager icons show which managers are owned.
    void UpdateManagerIcons(bool financeOwned, bool constructionOwned);
    // The first shown of the offline, gift-box and level-up popups gets the finance manager's
    // extra half of its amount at once.
    void UpdateOpenPanelsAfterFinanceManagerPurchase();
    // The boost screen's duration animation (arrives with the boost screens).
    void UpdateOpenPanelsAfterConstructionManagerPurchase();

    // ---- bound to controls (canvas_hud.cpp) ----

    // The location button: reports OnClickUI "Locations" (the scene opens the picker).
    void OnOpenLocationsPanel();
    // The decoration button: shows the decoration panel when hidden, hides it when shown.
    void OnDecorationPanelButtonPressed();
    // The decoration button: the marker is acknowledged until another decoration unlocks.
    void OnDecorationButtonClicked();
    // Close buttons of panels: the dialog-close sound.
    void OnCloseButtonClickSound();
    // The level-up button: the game manager's OnLevelUp.
    void OnLevelUpButtonPressed();

    // ---- the upgrade panel (canvas_upgrades.cpp) ----

    // Refresh the general tab's two buttons / a team tab's three buttons.
    void CheckGlobalUpgradeGain();
    void CheckGlobalUpgradeSpeed();
    void CheckWorkerUpgradesRed();
    void CheckWorkerUpgradesBlue();
    void CheckWorkerUpgradesYellow();
    // Refreshes only the first tab (0..3) whose content panel is visible; none when none is.
    void RefreshUpgradePanels();
    // Shows tab index (0 general, 1 red, 2 blue, 3 yellow) and hides the others.
    void TurnCoorespondingTab(int index);
    // The upgrade buttons' handlers: pay, raise the level with its side effects, report,
    // refresh. Nothing when the balance is short or the level is at the handler's limit.
    void OnUpgradeGainButtonPressed();
    void OnUpgradeSpeedButtonPressed();
    void OnUpgradeWorkerWorkerNumberButtonPressedRed();
    void OnUpgradeWorkerPowerButtonPressedRed();
    void OnUpgradeWorkerCriticalButtonPressedRed();
    void OnUpgradeWorkerWorkerNumberButtonPressedBlue();
    void OnUpgradeWorkerPowerButtonPressedBlue();
    void OnUpgradeWorkerCriticalButtonPressedBlue();
    void OnUpgradeWorkerWorkerNumberButtonPressedYellow();
    void OnUpgradeWorkerPowerButtonPressedYellow();
    void OnUpgradeWorkerCriticalButtonPressedYellow();
    // The handler of UpgradeTable row `row`; true when it bought.
    bool PressUpgrade(int row);
    // What the refresh of UpgradeTable row `row` reads now (tutorial mode included).
    UpgradeButtonInputs UpgradeInputs(int row) const;
    // Refreshes one upgrade button (row of UpgradeTable) and returns what it shows.
    const UpgradeButtonState& RefreshUpgradeButton(int row);
    // True while the tutorial runs on this bridge ("Park Bridge" or "M_Bridge", not done):
    // the upgrade buttons then follow the tutorial's holds.
    static bool IsTutorialMode();

    // ---- the event buttons and the boost screen (canvas_events.cpp) ----

    // The three double events, in the order of boostIconSprites.
    enum class BoostEvent { Power = 0, Speed = 1, Cash = 2 };

    // Shows, hides and fills the event column from the game manager's state (every frame).
    void CheckEvents();
    // The offers: open the boost screen for that event.
    void OnEventButtonPressedPower();
    void OnEventButtonPressedSpeed();
    void OnEventButtonPressedCash();
    void OpenBoostScreen(BoostEvent event);
    // The boost screen's diamond and watch buttons, for the event it shows.
    void OnBoostDiamondBuyPressed();
    void OnBoostWatchAdPressed();
    // The boost screen's diamond button: 10 diamonds, the event with two extra minutes.
    void OnEventPowerDiamondBuy();
    void OnEventSpeedDiamondBuy();
    void OnEventCashDiamondBuy();
    // The boost screen's watch button: the event once the ad's reward arrives (at once under
    // no-ads).
    void OnEventPowerWatchVideoButtonPress();
    void OnEventSpeedWatchVideoButtonPress();
    void OnEventCashWatchVideoButtonPress();
    // The reward of the watch (the ad manager's dispatch, or the press under no-ads).
    void OnEventPowerWatchVideoSuccess();
    void OnEventSpeedWatchVideoSuccess();
    void OnEventCashWatchVideoSuccess();
    // The ad double-cash button and its reward.
    void OnAdButtonPressedCash();
    void OnAdCashWatchVideoButtonPress();
    void OnAdCashWatchVideoSuccess();
    // After a first ad double cash: the offer stays hidden until a rewarded ad is ready, then
    // comes back. Runs on the ad manager, which outlives the scene.
    static Routine DoubleCashAdWaitForNewAd();
    // The construction manager's longer events on a label: 01:00 counting up to a green 02:00.
    void ConstructionManagerAnimation(GameObject* label);

    // ---- the gift box and the reward popups' ad rewards (canvas_popups.cpp) ----

    // The flying gift: opens the gift-box popup.
    void OnEventButtonPressedFlyingCash();
    void OnEventFlyingCashWatchVideoButtonPress();
    void OnEventFlyingCashWatchVideoSuccess(const BigNumber& amount);
    void OnGiftboxDiamondBonusPressed();
    void OnLevelUpX3WatchVideoSuccess();
    void OnUnpauseX3WatchVideoSuccess();
    void OnDailyRewardX3WatchVideoSuccess();
    void OnGetDiamondsWatchVideoSuccess();     // 5 diamonds (the shop arrives later)
    // A diamond button takes presses (and its labels the enabled colour) with enough diamonds.
    void UpdateDiamondButton(GameObject* button, int requiredDiamonds);

    // ---- the reward popups (canvas_popups.cpp) ----

    // The daily-reward popup with dailyRewardMultiplier[FindLastBridgeIndex()].
    void OnDailyReward();
    // The watch buttons: the reward three times once the ad's reward arrives (at once under
    // no-ads).
    void OnLevelUpX3ButtonPress();
    void OnUnpauseX3ButtonPress();
    void OnDailyRewardX2Pressed();
    // The decline controls: the report (and the daily reward once); their wiring closes.
    void OnAdLevelUpX3Reject();
    void OnAdUnpauseX3Reject();
    void OnDailyRewardX3Reject();
    // The offline popup closes at once while its ad plays.
    void OnUnpauseWatchVideoButtonPress();
    // The diamond buttons of the popups: 10 diamonds for five times the amount.
    void OnLevelUpDiamondBonusPressed();
    void OnOfflineDiamondBonusPressed();
    void OnDailyRewardDiamondBonusPressed();
    // The finance manager's amount on a label: "+" two thirds, counting up to a green "+" boosted.
    void FinanceManagerAnimation(GameObject* label, const BigNumber& boosted);
    // When the daily reward is due: 24 hours since the last one, read on the local clock.
    static constexpr std::chrono::hours kDailyRewardInterval{24};

    // ---- team done, the ending, confetti, the lunch break (popup_screens.cpp) ----

    // A team finished its area: RED and BLUE open the completion screen, YELLOW the ending.
    void DisplayTeamDoneAlert(WorkerColor color);
    void CloseTeamDoneScreen();
    // Five bursts of the area-done particles around the screen's centre, a second apart.
    void StartConfette();
    // The lunch break: the panel shows with a whole sandwich.
    void ActivateBreakTime();
    // One bite of the sandwich: pays twice the money per segment (rising from the pointer
    // when show is true) and eats 0.08 to 0.2 of it; the last bite ends the break. False when
    // no lunch break is shown.
    bool EatSandwichBite(bool show);
    // What is left of the sandwich, 1 .. 0 (a break that has just begun has all of it).
    float SandwichLeft();
    // The ending button: the next bridge.
    void OnEndingButtonPressed();
    // The completion screen's buttons for the colour it shows: 0.5 for the next team after a
    // watched ad (at once under no-ads), 0.2 without.
    void OnTeamDoneWatchAdPressed();
    void OnTeamDoneClaimBonusPressed();

    // ---- settings, the rating prompt and the links (canvas_settings.cpp) ----

    // The settings button: shows the panel with its dialog-open sound.
    void OnSettingsButtonClick();
    // The switches: toggle the game manager's setting, save it as 1 or 0 and flush at once.
    void OnSettingsMusicButtonClick();
    void OnSettingsSoundsButtonClick();
    void OnSettingsVibrationButtonClick();
    void OnSettingsAnalyticsButtonClick();
    // While the settings panel shows, each off mark shows exactly when its setting is off.
    void CheckSettings();
    // Opens the rating prompt in its question view and starts its 240 seconds again.
    void DisplayRateUsPanel();
    // The decline control: the feedback view with its exit button.
    void OnClickRateUsRejectionPanel();
    // The agree control: the prompt is done for good; the store's review flow starts.
    void OnClickRateUsBrowserLink();
    // Open the maker's feedback mail, terms of use and privacy policy (maker_links.json).
    void OnClickFeedbackLink();
    void OnClickTermsOfUse();
    void OnClickPrivacyPolicy();

    // ---- debug controls and bridge changes (canvas_debug_panel.cpp) ----

    // The cheat control: three presses, each within a second of the previous, open the debug
    // panel; nothing without cheats.
    void ProcessCheatMenu();
    void DebugOnGetMoneyButtonPressed(int hours);
    void DebugOnGetDiamondsPressed();
    void DebugOnLevelUpButtonPressed();
    // Offer the event and hide the debug panel.
    void DebugEventSpeedButtonPressed();
    void DebugEventPowerButtonPressed();
    void DebugEventDoubleCashButtonPressed();
    void DebugEventFlyingFoodButtonPressed();
    // Finishes the row under the asphalt; hides the debug panel.
    void DebugEventMakeRowButtonPressed();
    // The time scale down (never below 1) or up by 2; "DebugTextSpeed" reads "Speed: x" + it.
    void DebugSpeedButtonPressedLeft();
    void DebugSpeedButtonPressedRight();
    // Hides or shows again every object of debugHidableUI; hides the debug panel.
    void DebugToggleUI();
    // Loads the scene with that index.
    void VisitLevel(int sceneIndex);
    // Loads the game manager's next bridge.
    void NextLevel();

    // ---- the shop and the store (canvas_shop.cpp) ----

    // Refreshes the shop, then shows it.
    void OpenShop();
    // The time warps' earnings; which entries take presses; the diamonds.
    void RefreshShopPanel();
    // The same on the next frame (after a click's other handlers ran).
    void RefreshShopPanelSoon();
    // Watch an ad for 5 diamonds (the reward arrives through OnGetDiamondsWatchVideoSuccess).
    void OnShopWatchAdGetDiamondsPressed();
    // The diamond-priced entries: the boost or the time warp of the entry; the shop closes.
    void OnBuyTimeWarp(const ShopDiamondBuyData& entry);
    void OnBuySuperWorkerSpeedX2(const ShopDiamondBuyData& entry);
    void OnBuySuperWorkerSpeedX4(const ShopDiamondBuyData& entry);
    void OnBuySuperWorkerPowerX2(const ShopDiamondBuyData& entry);
    void OnBuySuperWorkerPowerX4(const ShopDiamondBuyData& entry);
    // What a paid entry grants once the store has taken the payment.
    void OnBuyDiamonds(int amount);
    void OnBuyNoAds();
    void OnBuyPermanentDoubleCashBonus();
    // Starts buying a paid entry through the store ("diamonds_150", "finance_manager", ...).
    void BuyStoreEntry(const std::string& entry);
    // The restore control: the store's permanent purchases the player does not hold now.
    void OnRestorePurchasesPressed();
    // Grants a paid entry (the store ledger's grant); false without a game to grant it to.
    static bool GrantStoreEntry(const std::string& entry);
    // True when the player already holds a permanent paid entry.
    static bool OwnsStoreEntry(const std::string& entry);

    // ---- the managers (canvas_managers.cpp) ----

    void OpenFinanceManagerScreen();
    void OpenConstructionManagerScreen();
    // Taking a manager (after its payment): the game's purchase, then the screen closes.
    void BuyNewFinanceManagerSubscription();
    void BuyNewConstructionManagerSubscription();

    // Registers the operations above that the scene's controls bind by name
    // ("BridgeCanvasMain.TurnCoorespondingTab" with 0..3, "BridgeCanvasMain.OnUpgradeGainButtonPressed",
    // ...); once, before any scene loads (canvas_actions.cpp).
    static void RegisterActions();
    static void RegisterSettingsAndDebugActions();

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeCanvasMain"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // canvas_hud.cpp
    void UpdatePlayerLevel();
    void UpdateAlertsAndCompletionTracker();
    void UpdateDecorationMarker();
    bool UpdateTeamSequence(WorkerColor& timed);
    void UpdateLocationItem(size_t i, bool fromButton);
    void SetUpCompletionTracker();
    void ReadShownOnceFlags();
    void SaveShownOnce(const char* tag) const;
    void ShowFloatingAmount(const BigNumber& amount, const glm::vec3& textPosition, const glm::vec3& particlePosition);
    void Pulse(GameObject* object, float scale) const;
    void ShowMedal(bool gold);
    // The decorations the asphalt has unlocked; whether one of them is not bought yet.
    int UnlockedDecorationCount() const;
    bool AnyUnlockedDecorationNotBought() const;

    // canvas_settings.cpp
    void SetUpRatingTimer();
    void RunRatingTimer();
    void ToggleSetting(bool& setting, const char* key);
    void OpenMakerLink(const char* which);
    // canvas_debug_panel.cpp
    void ShowSpeedLabel();
    // canvas_events.cpp
    void CheckDoubleEvent(BoostEvent event, float now);
    void CheckFlyingGift(float now);
    void CheckAdDoubleCash(float now);
    void CheckBoughtBoost(GameObject* indicator, GameObject* multiplierLabel, GameObject* timerLabel, float doubleTimer,
                          float quadrupleTimer);
    void TakeEventWithDiamonds(BoostEvent event);
    void WatchForEvent(BoostEvent event);
    void GrantWatchedEvent(BoostEvent event);
    // A countdown label, rewritten only when its whole seconds change.
    void SetCountdownLabel(GameObject* label, float seconds);
    // canvas_ambient.cpp
    void MoveClearOfBanner();
    void SpawnSleepTexts();
    // canvas_shop.cpp, canvas_managers.cpp
    void CollectShopEntries();
    void GrantOwedStorePurchases();
    void ShowManagerIcons();
    static void RegisterShopActions();

    // canvas_upgrades.cpp
    void RefreshTab(int tab);
    void RunTutorialWorkerStep(TutorialWorkerStep step);
    void CheckTutorialTab(const Tabs& tab);

    // The audio manager's sounds, when the scene has one (the purchase's is public, above).
    void PlayDialogCloseSound();
    void PlayDialogOpenSound();
    void PlayBasicClickSound();
    void PlayUpgradePlacedSound();

    // canvas_popups.cpp, popup_screens.cpp
    void ReflectPopups(FieldVisitor& visitor);
    void PresentRewardAmount(int popup, const BigNumber& amount);
    static void RegisterPopupActions();
    void NoticeBreakStart();
    void RefreshTeamDoneWatchButton();
    void RestoreMedal();

    // The hooks of the life cycle and the tracker (each one line: what it does).
    void CheckDailyReward();            // the daily reward when 24 hours have passed
    void OpenWaitingDailyReward();      // ... once the welcome-back popup is closed
    void CheckLunchBreakTap();          // a press on the lunch break's sandwich
    void OpenCompletionScreen(WorkerColor color);  // DisplayTeamDoneAlert
    void StartConfetti();               // StartConfette
    static std::string LocalizedLevelWord();  // text kLevelTextID of the language
    static std::string LocalizedText(int id);  // a text of the language
    void ReportUpgrade(const UpgradeEntry& entry) const;  // analytics OnUpgrade
    void ReportClickUI(const char* buttonName) const;     // analytics OnClickUI

    float pulseWave = 0.0f;  // this frame's triangle wave
    std::unordered_map<const GameObject*, long> shownCountdowns;  // whole seconds each label shows
    bool adCashButtonExtends = false;   // the ad double-cash label offers the extension
    bool adCashButtonLabelUnset = true;
    RoutineHandle durationAnimation;
    std::array<RoutineHandle, 3> financeAnimations;  // level-up, offline, gift box
    WorkerColor teamDoneColor = WorkerColor::RED;  // the colour the completion screen shows
    float sandwichLeft = 1.0f;              // what sandwichSprite shows
    bool breakWasShown = false;
    bool medalRestored = false;             // the first frame set the medal from the saved timers
    bool dailyRewardWaiting = false;        // due, waiting for the welcome-back popup to close
    int teamDoneWatchHandler = -1;          // the handlers the last completion screen bound
    int teamDoneClaimHandler = -1;
    std::vector<glm::vec2> bannerAvoidingPositions;  // their positions without the banner
    float sleepTextTimer = 0.0f;
    int shownPlayerLevel = -1;
    std::string shownLevelWord;
};

}  // namespace bw
