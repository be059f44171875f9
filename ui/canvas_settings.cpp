// BridgeCanvasMain: the settings panel and its switches, the rating prompt and the maker's
// links (feedback mail, terms of use, privacy policy).

#include <algorithm>

#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform_services.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"
#include "services/maker_links.h"
#include "services/store_review_manager.h"
#include "services/tracking_consent.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

}  // namespace

// ---- Settings ----

void BridgeCanvasMain::OnSettingsButtonClick() {
    Widgets::SetShown(settingsPanel, true);
    PlayDialogOpenSound();
}

// The reference is the game manager's own field, so the running game has the new value before it
// is saved. The off icons are left to CheckSettings, which reads the same fields.
void BridgeCanvasMain::ToggleSetting(bool& setting, const char* key) {
    setting = !setting;
    Keys::SaveInt(key, Keys::FromBoolToInt(setting));
    Keys::Flush();
    PlayBasicClickSound();
}

void BridgeCanvasMain::OnSettingsMusicButtonClick() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        ToggleSetting(game->musicActive, Keys::SETTINGS_MUSIC);
    }
}

void BridgeCanvasMain::OnSettingsSoundsButtonClick() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        ToggleSetting(game->soundsActive, Keys::SETTINGS_SOUND);
    }
}

void BridgeCanvasMain::OnSettingsVibrationButtonClick() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        ToggleSetting(game->vibrationActive, Keys::SETTINGS_VIBRATION);
    }
}

void BridgeCanvasMain::OnSettingsAnalyticsButtonClick() {
    // The statistics switch is also the tracking consent's first answer.
    if (const BridgeGameManager* game = BridgeGameManager::instance) {
        // Only the wanted new value is passed on. The game manager is const here, so changing and
        // keeping analyticsActive is left to TrackingConsent, unlike the three switches above.
        TrackingConsent::SetAnalytics(!game->analyticsActive);
        PlayBasicClickSound();
    }
}

// Copies the four flags to the icons, but only while the panel is shown. The icons mark the off
// state, hence the negation: musicActive false shows offIconMusic.
void BridgeCanvasMain::CheckSettings() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || !Widgets::IsShown(settingsPanel)) {
        return;
    }
    Widgets::SetShown(offIconMusic, !game->musicActive);
    Widgets::SetShown(offIconSound, !game->soundsActive);
    Widgets::SetShown(offIconVibration, !game->vibrationActive);
    Widgets::SetShown(offIconAnalytics, !game->analyticsActive);
}

// ---- The rating prompt: never seen -> seen (every 240 s of play) -> completed ----

void BridgeCanvasMain::SetUpRatingTimer() {
    rateUsSeenFirstTime = Keys::LoadBool(Keys::RATE_US_SEEN_FIRST_TIME, false);
    rateUsComplete = Keys::LoadBool(Keys::RATE_US_COMPLETE, false);
    // The time left is not kept between sessions: a player who saw the prompt but did not complete
    // it starts again with a full interval.
    if (rateUsSeenFirstTime && !rateUsComplete) {
        rateUsTimer = kRateUsInterval;
    }
}

// Only play counts: the time with the prompt itself or a lunch break on screen does not.
void BridgeCanvasMain::RunRatingTimer() {
    // This timer cannot open the very first prompt. It stands still until DisplayRateUsPanel has
    // run once from elsewhere and set the seen flag.
    if (!rateUsSeenFirstTime || rateUsComplete || Widgets::IsShown(rateUsPanel) || Widgets::IsShown(breakTimePanel)) {
        return;
    }
    // The clamp makes the exact comparison below work: with 0.01 s left and a frame of 0.016 s the
    // difference is -0.006, which becomes 0 and opens the prompt in this frame.
    rateUsTimer = std::max(0.0f, rateUsTimer - Time::deltaTime);
    if (rateUsTimer == 0.0f) {
        DisplayRateUsPanel();
    }
}

void BridgeCanvasMain::DisplayRateUsPanel() {
    // Rewound before the panel shows. Left at zero, the timer would reopen the prompt in the first
    // counted frame after it closes.
    rateUsTimer = kRateUsInterval;
    if (!rateUsSeenFirstTime) {
        rateUsSeenFirstTime = true;
        Keys::SaveBool(Keys::RATE_US_SEEN_FIRST_TIME, true);
        Keys::Flush();
    }
    // Undoes what OnClickRateUsRejectionPanel did, since the same panel is reused and would
    // otherwise open in its rejected layout.
    Widgets::SetShown(rateUsExitButton, false);
    Widgets::SetShown(rateUsFeedbackLink, false);
    for (GameObject* element : rateUsHideOnRejectionElements) {
        Widgets::SetShown(element, true);
    }
    Widgets::SetShown(rateUsPanel, true);
}

// Swaps the panel to its exit button and feedback link. It stays open and rateUsComplete stays
// false, so the prompt returns after another interval.
void BridgeCanvasMain::OnClickRateUsRejectionPanel() {
    Widgets::SetShown(rateUsExitButton, true);
    Widgets::SetShown(rateUsFeedbackLink, true);
    for (GameObject* element : rateUsHideOnRejectionElements) {
        Widgets::SetShown(element, false);
    }
}

void BridgeCanvasMain::OnClickRateUsBrowserLink() {
    // Completion is saved before the review is asked for and does not depend on its outcome; from
    // here on RunRatingTimer returns at once.
    rateUsComplete = true;
    Keys::SaveBool(Keys::RATE_US_COMPLETE, true);
    Keys::Flush();
    Widgets::SetShown(rateUsPanel, false);
    if (StoreReviewManager* review = StoreReviewManager::instance) {
        review->AskReview();
    }
}

// ---- The maker's links ----

void BridgeCanvasMain::OpenMakerLink(const char* which) {
    const Engine* engine = Engine::Current();
    const MakerLinks links = MakerLinks::Load(engine ? engine->DataDirectory() : std::filesystem::path());
    const std::string_view name(which);
    // Compared by text. Every name but the first two falls through to the privacy policy, so a new
    // link needs its own branch here.
    const std::string url = name == "feedback" ? links.FeedbackMailUrl()
                          : name == "terms"    ? links.termsOfUse
                                               : links.privacyPolicy;
    if (url.empty()) {
        Log::Warningf("maker links: no {} address is configured", name);
        return;
    }
    PlatformServices::OpenUrl(url);
}

void BridgeCanvasMain::OnClickFeedbackLink() { OpenMakerLink("feedback"); }

void BridgeCanvasMain::OnClickTermsOfUse() { OpenMakerLink("terms"); }

void BridgeCanvasMain::OnClickPrivacyPolicy() { OpenMakerLink("privacy"); }

}  // namespace bw
