/*
 * Asks the player for two permissions and passes the answer to TrackingConsent. The dialog's
 * switches flip choices held in this component, and nothing is stored until one of the two buttons
 * calls Close. Update draws the marks from the current values, so the handlers leave the marks
 * alone. The settings switch skips the local choices and changes the stored consent directly.
 */
#include "services/consent_dialog.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_actions.h"
#include "services/tracking_consent.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

}  // namespace

void ConsentDialog::Reflect(FieldVisitor& visitor) {
    visitor.Field("dialog", dialog);
    visitor.Field("analyticsOffMark", analyticsOffMark);
    visitor.Field("adsOffMark", adsOffMark);
    visitor.Field("settingsAdsOffMark", settingsAdsOffMark);
    visitor.Field("allowAllButton", allowAllButton);
    visitor.Field("confirmButton", confirmButton);
}

void ConsentDialog::RegisterActions() {
    using Dialog = ConsentDialog;
    // The scene's controls find the handlers by these texts, so a rename here needs the same
    // rename in the scene.
    UiActions::Register<Dialog>("ConsentDialog.OnAnalyticsSwitch", UiArgumentKind::None,
                                [](Dialog& consent, const UiArgument&) { consent.OnAnalyticsSwitch(); });
    UiActions::Register<Dialog>("ConsentDialog.OnAdsSwitch", UiArgumentKind::None,
                                [](Dialog& consent, const UiArgument&) { consent.OnAdsSwitch(); });
    UiActions::Register<Dialog>("ConsentDialog.OnConfirmPressed", UiArgumentKind::None,
                                [](Dialog& consent, const UiArgument&) { consent.OnConfirmPressed(); });
    UiActions::Register<Dialog>("ConsentDialog.OnAllowAllPressed", UiArgumentKind::None,
                                [](Dialog& consent, const UiArgument&) { consent.OnAllowAllPressed(); });
    UiActions::Register<Dialog>("ConsentDialog.OnSettingsAdsSwitch", UiArgumentKind::None,
                                [](Dialog& consent, const UiArgument&) { consent.OnSettingsAdsSwitch(); });
}

void ConsentDialog::Awake() {
    instance = this;
    // Sets the state both ways: a dialog left visible in the scene is hidden once the question has
    // been answered.
    Widgets::SetShown(dialog, !TrackingConsent::Finished());
}

void ConsentDialog::OnDestroy() {
    // Another dialog may have taken over the pointer in its own Awake; its entry must survive this
    // one's end.
    if (instance == this) {
        instance = nullptr;
    }
}

bool ConsentDialog::IsAsking() const { return Widgets::IsShown(dialog); }

void ConsentDialog::Update() {
    if (IsAsking()) {
        // The marks stand for "off", hence the negation: a choice of false shows its mark.
        Widgets::SetShown(analyticsOffMark, !analyticsChoice);
        Widgets::SetShown(adsOffMark, !adsChoice);
    }
    // Equal values mean the mark is out of step: shown while personalised ads are allowed, or
    // hidden while they are not. It is touched only then.
    if (Widgets::IsShown(settingsAdsOffMark) == TrackingConsent::PersonalisedAdsAllowed()) {
        Widgets::SetShown(settingsAdsOffMark, !TrackingConsent::PersonalisedAdsAllowed());
    }
}

void ConsentDialog::OnAnalyticsSwitch() { analyticsChoice = !analyticsChoice; }

void ConsentDialog::OnAdsSwitch() { adsChoice = !adsChoice; }

void ConsentDialog::OnConfirmPressed() { Close(analyticsChoice, adsChoice); }

// Passes true for both, whatever the switches show.
void ConsentDialog::OnAllowAllPressed() { Close(true, true); }

void ConsentDialog::Close(bool analytics, bool personalisedAds) {
    TrackingConsent::Answer(analytics, personalisedAds);
    Widgets::SetShown(dialog, false);
}

void ConsentDialog::OnSettingsAdsSwitch() {
    TrackingConsent::SetPersonalisedAds(!TrackingConsent::PersonalisedAdsAllowed());
}

}  // namespace bw
