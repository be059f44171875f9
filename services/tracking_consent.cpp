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

// The two stored answers as the store holds them now. The services ask every frame; the
// entries are looked up again only after the store changed.
struct StoredAnswers {
    bool analyticsKept = false;
    bool adsKept = false;
    int32_t analytics = 0;
    int32_t personalisedAds = 0;
};

int32_t IntOf(const PreferenceValue* value) {
    return value && std::holds_alternative<int32_t>(*value) ? std::get<int32_t>(*value) : 0;
}

// Asked several times a frame, while other keys change every frame: the two entries are found
// once and read through their pointers, which hold until an entry is removed. An answer not
// yet stored is looked for again whenever the store changes.
const StoredAnswers& Stored() {
    static uint64_t entriesAt = 0;  // the store's EntriesGeneration, unique to each store
    static uint64_t valuesAt = 0;   // its ValuesGeneration when the entries were looked up
    static const PreferenceValue* analytics = nullptr;
    static const PreferenceValue* personalisedAds = nullptr;
    static StoredAnswers answers;
    PreferenceStore& store = Store();
    const bool bothFound = analytics && personalisedAds;
    if (store.EntriesGeneration() != entriesAt || (!bothFound && store.ValuesGeneration() != valuesAt)) {
        analytics = store.Find(TrackingConsent::kAnalyticsKey);
        personalisedAds = store.Find(TrackingConsent::kPersonalisedAdsKey);
        entriesAt = store.EntriesGeneration();
        valuesAt = store.ValuesGeneration();
    }
    answers.analyticsKept = analytics != nullptr;
    answers.adsKept = personalisedAds != nullptr;
    answers.analytics = IntOf(analytics);
    answers.personalisedAds = IntOf(personalisedAds);
    return answers;
}

bool BothStored() {
    const StoredAnswers& answers = Stored();
    return answers.analyticsKept && answers.adsKept;
}

}  // namespace

bool TrackingConsent::AsksNobody() {
    if (askWithoutDataDirectory) {
        return false;
    }
    const Engine* engine = Engine::Current();
    return engine == nullptr || engine->DataDirectory().empty();
}

void TrackingConsent::ApplyPreset() {
    if (presetAnswer && !BothStored()) {
        const Choice choice = *presetAnswer;
        presetAnswer.reset();
        Answer(choice.analytics, choice.personalisedAds);
    }
}

bool TrackingConsent::Answered() {
    ApplyPreset();
    return BothStored();
}

bool TrackingConsent::Finished() { return Answered() || AsksNobody(); }

bool TrackingConsent::AnalyticsAllowed() {
    if (!Answered()) {
        return AsksNobody();
    }
    return Stored().analytics != 0;
}

bool TrackingConsent::Refused() { return Answered() && Stored().analytics == 0; }

bool TrackingConsent::PersonalisedAdsAllowed() {
    return Answered() && Stored().personalisedAds != 0;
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
