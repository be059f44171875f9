#pragma once
// AdManager: the game's one wrapper around advertising. It lives once, survives scene changes,
// holds the pending reward kind (adType) and answers whether a rewarded ad is ready. Without an
// ad-mediation adapter attached, ads are "shown" by counting them; the SDK adapter, loading
// with back-off, the banner and the reward dispatch arrive with the ads subsystem.

#include <array>

#include "engine/core/component.h"

namespace bw {

// The purpose of a rewarded ad; the requester writes it before asking for an ad.
enum class AdType : int {
    Unpaused = 0,
    LevelUp = 1,
    EventCash = 2,
    EventPower = 3,
    EventSpeed = 4,
    FlyingCash = 5,
    AdCash = 6,
    ShopSpeed = 7,
    DailyReward = 8,
    ToyQualityUpgrade = 9,
    SpeedUpgrade = 10,
    MachineUpgrade = 11,
    TeamDoneRed = 12,
    TeamDoneBlue = 13,
    TeamDoneYellow = 14,
    FreeDiamonds = 15,
};

// Names in value order, as analytics and scene files write them.
inline constexpr std::array<const char*, 16> kAdTypeNames = {
    "Unpaused",   "LevelUp",           "EventCash",    "EventPower",     "EventSpeed",  "FlyingCash",
    "AdCash",     "ShopSpeed",         "DailyReward",  "ToyQualityUpgrade", "SpeedUpgrade", "MachineUpgrade",
    "TeamDoneRed", "TeamDoneBlue",     "TeamDoneYellow", "FreeDiamonds",
};

// "LevelUp"; "Unknown" outside the sixteen.
const char* AdTypeName(AdType type);

class AdManager : public Component {
public:
    // ---- set by the scene ----
    // Whether the rewarded unit holds a loaded ad (until an ad SDK adapter decides it).
    bool rewardedAdLoaded = false;

    // ---- kept ----
    AdType adType = AdType::Unpaused;  // the pending reward kind; never reset
    int interRetryAttempt = 0;
    int rewardRetryAttempt = 0;
    bool bannerShown = false;
    int rewardedShownCount = 0;
    int interstitialShownCount = 0;

    // The one live ad manager, or null.
    static inline AdManager* instance = nullptr;

    // ---- called by other components ----
    bool IsRewardedVideoReady() const { return rewardedAdLoaded; }
    // Shows the rewarded ad when one is ready; otherwise nothing is shown.
    void ShowRewarded();
    void ShowInterstitial();
    void DestroyBanner();

    // ---- lifecycle ----
    const char* TypeName() const override { return "AdManager"; }
    void Reflect(FieldVisitor& visitor) override;
    // The first ad manager becomes instance and survives scene changes; a later one removes
    // itself.
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bw
