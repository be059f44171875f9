#pragma once
// ConsentDialog: the first start's question, drawn by our toolkit: may play statistics leave
// the game, and may ads be chosen for the player? Two switches (both off until the player turns
// them on), "Allow all" and "Confirm choices". The dialog shows while the tracking consent is
// unanswered and the answer goes to TrackingConsent; the settings panel's personalised-ads
// switch changes the second answer later (its statistics switch the first).
//
// It sits on an always-active object of the canvas; its controls bind "ConsentDialog.*".

#include "engine/core/component.h"

namespace bw {

class ConsentDialog : public Component {
public:
    // ---- set by the scene ----
    GameObject* dialog = nullptr;              // hidden until there is a question
    GameObject* analyticsOffMark = nullptr;    // on the dialog's statistics switch
    GameObject* adsOffMark = nullptr;          // on the dialog's ads switch
    GameObject* settingsAdsOffMark = nullptr;  // on the settings panel's ads switch
    GameObject* allowAllButton = nullptr;
    GameObject* confirmButton = nullptr;

    // ---- kept ----
    bool analyticsChoice = false;
    bool adsChoice = false;

    static inline ConsentDialog* instance = nullptr;

    // ---- bound to the controls ----
    void OnAnalyticsSwitch();
    void OnAdsSwitch();
    void OnConfirmPressed();
    void OnAllowAllPressed();
    void OnSettingsAdsSwitch();

    bool IsAsking() const;
    static void RegisterActions();

    // ---- lifecycle ----
    const char* TypeName() const override { return "ConsentDialog"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Close(bool analytics, bool personalisedAds);
};

}  // namespace bw
