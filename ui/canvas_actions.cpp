// BridgeCanvasMain: the operations the canvas's controls call from scene data ("onClick").

#include <string>

#include "engine/ui/ui_actions.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

// Settings, the rating prompt, the links, the debug panel and the bridge changes.
void BridgeCanvasMain::RegisterSettingsAndDebugActions() {
    using Canvas = BridgeCanvasMain;
    using Kind = UiArgumentKind;
    // Adapts a method without arguments to the handler signature, which also receives a
    // UiArgument; that argument is left unnamed and ignored. The method pointer is captured by
    // value, so the handler doesn't depend on this function's locals. The prefix is wrapped in
    // std::string because two C strings can't be joined with +.
    auto plain = [](const char* name, void (Canvas::*operation)()) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, Kind::None,
                                    [operation](Canvas& canvas, const UiArgument&) { (canvas.*operation)(); });
    };
    // The counterpart for methods that take an int: Kind::Int goes with reading intValue, so the
    // two must change together.
    auto withInt = [](const char* name, void (Canvas::*operation)(int)) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, Kind::Int,
                                    [operation](Canvas& canvas, const UiArgument& value) {
                                        (canvas.*operation)(value.intValue);
                                    });
    };
    // The compiler checks the method pointer but not the string beside it. Renaming a method
    // leaves the registered name as it was, and changing the string means changing the scene data
    // that uses it.
    plain("OnSettingsButtonClick", &Canvas::OnSettingsButtonClick);
    plain("OnSettingsMusicButtonClick", &Canvas::OnSettingsMusicButtonClick);
    plain("OnSettingsSoundsButtonClick", &Canvas::OnSettingsSoundsButtonClick);
    plain("OnSettingsVibrationButtonClick", &Canvas::OnSettingsVibrationButtonClick);
    plain("OnSettingsAnalyticsButtonClick", &Canvas::OnSettingsAnalyticsButtonClick);
    plain("OnClickRateUsRejectionPanel", &Canvas::OnClickRateUsRejectionPanel);
    plain("OnClickRateUsBrowserLink", &Canvas::OnClickRateUsBrowserLink);
    plain("OnClickFeedbackLink", &Canvas::OnClickFeedbackLink);
    plain("OnClickTermsOfUse", &Canvas::OnClickTermsOfUse);
    plain("OnClickPrivacyPolicy", &Canvas::OnClickPrivacyPolicy);
    plain("ProcessCheatMenu", &Canvas::ProcessCheatMenu);
    // This method takes an int, so it needs withInt; passing it to plain would not compile.
    withInt("DebugOnGetMoneyButtonPressed", &Canvas::DebugOnGetMoneyButtonPressed);
    plain("DebugOnGetDiamondsPressed", &Canvas::DebugOnGetDiamondsPressed);
    plain("DebugOnLevelUpButtonPressed", &Canvas::DebugOnLevelUpButtonPressed);
    plain("DebugEventSpeedButtonPressed", &Canvas::DebugEventSpeedButtonPressed);
    plain("DebugEventPowerButtonPressed", &Canvas::DebugEventPowerButtonPressed);
    plain("DebugEventDoubleCashButtonPressed", &Canvas::DebugEventDoubleCashButtonPressed);
    plain("DebugEventFlyingFoodButtonPressed", &Canvas::DebugEventFlyingFoodButtonPressed);
    plain("DebugEventMakeRowButtonPressed", &Canvas::DebugEventMakeRowButtonPressed);
    plain("DebugSpeedButtonPressedLeft", &Canvas::DebugSpeedButtonPressedLeft);
    plain("DebugSpeedButtonPressedRight", &Canvas::DebugSpeedButtonPressedRight);
    plain("DebugToggleUI", &Canvas::DebugToggleUI);
    // With an argument of 3, "BridgeCanvasMain.VisitLevel" ends up calling canvas.VisitLevel(3).
    withInt("VisitLevel", &Canvas::VisitLevel);
    plain("NextLevel", &Canvas::NextLevel);
}

// Entry point for registration: it adds the main controls itself, then calls the other groups. The
// handlers built here receive their canvas as a parameter and capture no instance, so the same
// handler can serve whichever canvas it is called with.
void BridgeCanvasMain::RegisterActions() {
    using Canvas = BridgeCanvasMain;
    using Kind = UiArgumentKind;
    // Repeated here because the helper of the same name is local to the settings function. Both
    // must build the same prefix.
    auto plain = [](const char* name, void (Canvas::*operation)()) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, Kind::None,
                                    [operation](Canvas& canvas, const UiArgument&) { (canvas.*operation)(); });
    };
    // Registered directly, as this function has no helper for int arguments. The spelling in the
    // string is part of the name that scene data must match.
    UiActions::Register<Canvas>("BridgeCanvasMain.TurnCoorespondingTab", Kind::Int,
                                [](Canvas& canvas, const UiArgument& tab) { canvas.TurnCoorespondingTab(tab.intValue); });
    // Upgrade buttons get their names from the table, so a new row needs no line here. kCount must
    // not exceed the number of entries in All().
    for (int row = 0; row < UpgradeTable::kCount; ++row) {
        // The row is captured by value: a reference would dangle once the loop ends. Row 2, for
        // example, registers under its own handlerName and calls PressUpgrade(2), so name and
        // index stay paired if rows are reordered.
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + UpgradeTable::All()[row].handlerName, Kind::None,
                                    [row](Canvas& canvas, const UiArgument&) { canvas.PressUpgrade(row); });
    }
    plain("OnOpenLocationsPanel", &Canvas::OnOpenLocationsPanel);
    plain("OnDecorationPanelButtonPressed", &Canvas::OnDecorationPanelButtonPressed);
    plain("OnDecorationButtonClicked", &Canvas::OnDecorationButtonClicked);
    plain("OnCloseButtonClickSound", &Canvas::OnCloseButtonClickSound);
    plain("OnLevelUpButtonPressed", &Canvas::OnLevelUpButtonPressed);
    // The event column and the boost screen.
    plain("OnEventButtonPressedPower", &Canvas::OnEventButtonPressedPower);
    plain("OnEventButtonPressedSpeed", &Canvas::OnEventButtonPressedSpeed);
    plain("OnEventButtonPressedCash", &Canvas::OnEventButtonPressedCash);
    plain("OnAdButtonPressedCash", &Canvas::OnAdButtonPressedCash);
    plain("OnBoostDiamondBuyPressed", &Canvas::OnBoostDiamondBuyPressed);
    plain("OnBoostWatchAdPressed", &Canvas::OnBoostWatchAdPressed);
    plain("OnEventButtonPressedFlyingCash", &Canvas::OnEventButtonPressedFlyingCash);
    // The gift box.
    plain("OnEventFlyingCashWatchVideoButtonPress", &Canvas::OnEventFlyingCashWatchVideoButtonPress);
    plain("OnGiftboxDiamondBonusPressed", &Canvas::OnGiftboxDiamondBonusPressed);
    RegisterPopupActions();
    // The settings, link and debug names are registered only through this call within this
    // function; dropping it would leave them out of this pass.
    RegisterSettingsAndDebugActions();
    RegisterShopActions();
}

}  // namespace bw
