// BridgeCanvasMain: the operations the canvas's controls call from scene data ("onClick").

#include <string>

#include "engine/ui/ui_actions.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

void BridgeCanvasMain::RegisterActions() {
    using Canvas = BridgeCanvasMain;
    using Kind = UiArgumentKind;
    auto plain = [](const char* name, void (Canvas::*operation)()) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + name, Kind::None,
                                    [operation](Canvas& canvas, const UiArgument&) { (canvas.*operation)(); });
    };
    UiActions::Register<Canvas>("BridgeCanvasMain.TurnCoorespondingTab", Kind::Int,
                                [](Canvas& canvas, const UiArgument& tab) { canvas.TurnCoorespondingTab(tab.intValue); });
    for (int row = 0; row < UpgradeTable::kCount; ++row) {
        UiActions::Register<Canvas>(std::string("BridgeCanvasMain.") + UpgradeTable::All()[row].handlerName, Kind::None,
                                    [row](Canvas& canvas, const UiArgument&) { canvas.PressUpgrade(row); });
    }
    plain("OnOpenLocationsPanel", &Canvas::OnOpenLocationsPanel);
    plain("OnDecorationPanelButtonPressed", &Canvas::OnDecorationPanelButtonPressed);
    plain("OnDecorationButtonClicked", &Canvas::OnDecorationButtonClicked);
    plain("OnCloseButtonClickSound", &Canvas::OnCloseButtonClickSound);
    plain("OnLevelUpButtonPressed", &Canvas::OnLevelUpButtonPressed);
    // The event column, the boost screen's own buttons are bound by its opening.
    plain("OnEventButtonPressedPower", &Canvas::OnEventButtonPressedPower);
    plain("OnEventButtonPressedSpeed", &Canvas::OnEventButtonPressedSpeed);
    plain("OnEventButtonPressedCash", &Canvas::OnEventButtonPressedCash);
    plain("OnAdButtonPressedCash", &Canvas::OnAdButtonPressedCash);
    plain("OnEventButtonPressedFlyingCash", &Canvas::OnEventButtonPressedFlyingCash);
    // The gift box.
    plain("OnEventFlyingCashWatchVideoButtonPress", &Canvas::OnEventFlyingCashWatchVideoButtonPress);
    plain("OnGiftboxDiamondBonusPressed", &Canvas::OnGiftboxDiamondBonusPressed);
    // Debug controls.
    plain("NextLevel", &Canvas::NextLevel);
    plain("DebugToggleUI", &Canvas::DebugToggleUI);
}

}  // namespace bw
