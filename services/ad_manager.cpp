#include "services/ad_manager.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"

namespace bw {

const char* AdTypeName(AdType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(kAdTypeNames.size()) ? kAdTypeNames[index] : "Unknown";
}

void AdManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("rewardedAdLoaded", rewardedAdLoaded);
}

void AdManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject()->Root());
}

void AdManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void AdManager::ShowRewarded() {
    if (IsRewardedVideoReady()) {
        ++rewardedShownCount;
    }
}

void AdManager::ShowInterstitial() {
    ++interstitialShownCount;
}

void AdManager::DestroyBanner() {
    bannerShown = false;
}

}  // namespace bw
