#include "services/tracking_consent.h"

#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

PreferenceStore& Store() { return PreferenceStore::Current(); }

}  // namespace

bool TrackingConsent::AsksNobody() {
    if (askWithoutDataDirectory) {
        return false;
    }
    const Engine* engine = Engine::Current();
    return engine == nullptr || engine->DataDirectory().empty();
}

void TrackingConsent::ApplyPreset() {
    if (presetAnswer && !(Store().HasKey(kAnalyticsKey) && Store().HasKey(kPersonalisedAdsKey))) {
        const Choice choice = *presetAnswer;
        presetAnswer.reset();
        Answer(choice.analytics, choice.personalisedAds);
    }
}

bool TrackingConsent::Answered() {
    ApplyPreset();
    return Store().HasKey(kAnalyticsKey) && Store().HasKey(kPersonalisedAdsKey);
}

bool TrackingConsent::Finished() { return Answered() || AsksNobody(); }

bool TrackingConsent::AnalyticsAllowed() {
    if (!Answered()) {
        return AsksNobody();
    }
    return Store().GetInt(kAnalyticsKey) != 0;
}

bool TrackingConsent::Refused() { return Answered() && Store().GetInt(kAnalyticsKey) == 0; }

bool TrackingConsent::PersonalisedAdsAllowed() {
    return Answered() && Store().GetInt(kPersonalisedAdsKey) != 0;
}

void TrackingConsent::Answer(bool analytics, bool personalisedAds) {
    Store().SetInt(kPersonalisedAdsKey, personalisedAds ? 1 : 0);
    SetAnalytics(analytics);
    Log::Infof("consent: analytics {}, personalised ads {}", analytics ? "allowed" : "refused",
               personalisedAds ? "allowed" : "refused");
}

void TrackingConsent::SetAnalytics(bool allowed) {
    Store().SetInt(kAnalyticsKey, allowed ? 1 : 0);
    // The game's own events follow the same answer: one switch in the settings shows both.
    Keys::SaveInt(Keys::SETTINGS_ANALYTICS, Keys::FromBoolToInt(allowed));
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->analyticsActive = allowed;
    }
    Store().Flush();
}

void TrackingConsent::SetPersonalisedAds(bool allowed) {
    Store().SetInt(kPersonalisedAdsKey, allowed ? 1 : 0);
    Store().Flush();
}

}  // namespace bw
