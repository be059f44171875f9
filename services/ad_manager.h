#pragma once
// AdManager: the game's one wrapper around advertising. It starts the ad network (the current
// AdNetwork, services/adapters/ad_network.h), keeps one rewarded and one interstitial ad
// loaded, reloading after failures with an exponential back-off, shows the banner at the
// bottom of the screen, shows a rewarded ad on request and, when the network reports the
// reward, hands it to the game by the pending AdType. It lives once: the first ad manager
// becomes `instance` and survives scene changes; one in a later scene removes itself.
//
// The rewarded-ad protocol of the interface:
//
//     if (game->noAds) { OnEventCashWatchVideoSuccess(); }   // most requesters grant at once
//     else {
//         AdManager::instance->adType = AdType::EventCash;
//         AdManager::instance->ShowRewarded();               // the reward comes back, if at all,
//     }                                                      // through the reward dispatch
//
// Whether interstitials are due is the game manager's decision, and whether the player may
// skip ads is the no-ads flag's: the ad manager decides neither.

#include <array>

#include "engine/core/component.h"

namespace bw {

class AdNetwork;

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

inline constexpr int kAdTypeCount = 16;

// Names in value order, as analytics and scene files write them.
inline constexpr std::array<const char*, kAdTypeCount> kAdTypeNames = {
    "Unpaused",   "LevelUp",           "EventCash",    "EventPower",     "EventSpeed",  "FlyingCash",
    "AdCash",     "ShopSpeed",         "DailyReward",  "ToyQualityUpgrade", "SpeedUpgrade", "MachineUpgrade",
    "TeamDoneRed", "TeamDoneBlue",     "TeamDoneYellow", "FreeDiamonds",
};

// "LevelUp"; "Unknown" outside the sixteen.
const char* AdTypeName(AdType type);

// What a reward of each AdType does: one row per type, in value order.
struct AdRewardEntry {
    AdType type;
    // The reward's name for OnRewardVideoShown; null: no action and no report.
    const char* rewardName;
    // The action (null: none).
    void (*action)();
    // The name is reported before the action instead of after it.
    bool reportFirst = false;
};

class AdManager : public Component {
public:
    // ---- kept ----
    AdType adType = AdType::Unpaused;  // the pending reward kind; never reset
    int interRetryAttempt = 0;         // interstitial load or display failures since its last load
    int rewardRetryAttempt = 0;        // rewarded load failures since its last load
    int rewardsDispatched = 0;         // reward dispatches so far (every AdType counts)
    bool initialized = false;          // the network reported that it started

    // The one live ad manager, or null.
    static inline AdManager* instance = nullptr;

    // ---- called by other components ----
    // Whether the network holds a loaded rewarded ad.
    bool IsRewardedVideoReady() const;
    // Shows the rewarded ad when one is ready; otherwise asks for one and shows nothing.
    void ShowRewarded();
    // The same for the interstitial.
    void ShowInterstitial();
    void ShowBanner();
    // The banner goes for good (the no-ads flag was granted).
    void DestroyBanner();
    // The targets of the delayed reloads too.
    void LoadRewardedAd();
    void LoadInterstitial();
    // Registers the network callbacks below.
    void InitCallbacks();
    // What follows the network's start, once the consent question is answered: the no-ads
    // check, then the first loads and the banner. Logs a line before and after. Before the
    // answer no ad loads or shows, the banner neither.
    void OnMediationInitialized();
    void SetUpAdUnits();
    Routine SetUpAdUnitsOnceAnswered();

    // The network's callbacks (public so tests can play the network's part).
    void OnRewardedVideoLoadedEvent();
    void OnRewardedVideoRecievedRewardEvent();
    void OnRewardedVideoClosedEvent();
    void OnRewardedVideoFailedEvent();
    void OnRewardedVideoExpiredEvent();
    void OnInterstitialDismissedEvent();
    void OnInterstitialDisplayFailedEvent();
    void OnInterstitialFailedEvent();
    void OnInterstitialLoadedEvent();

    // The back-off before reload attempt n (n >= 1): 2^min(6, n) seconds.
    static float RetryDelaySeconds(int attempt);
    static constexpr int kMaxRetryExponent = 6;
    // The reward table, one entry per AdType in value order.
    static const std::array<AdRewardEntry, kAdTypeCount>& RewardTable();
    static constexpr int kMaxAdRewardCounter = 5;
    // The ad double cash: a first watch lasts this long, a second one while it runs adds more.
    static constexpr float kAdCashFirstSeconds = 300.0f;
    static constexpr float kAdCashExtensionSeconds = 900.0f;

    // The banner's height in canvas units while it shows, else 0.
    float BannerHeight() const;
    // The network it talks to (null: none attached; no ad is ever ready).
    AdNetwork* Network() const { return network; }

    // ---- lifecycle ----
    const char* TypeName() const override { return "AdManager"; }
    // The first ad manager becomes instance and survives scene changes; a later one removes
    // itself.
    void Awake() override;
    // Starts the network on the first frame (every network has woken by then).
    void Start() override;
    void OnDestroy() override;

private:
    void StartNetwork();
    void ScheduleReload(int& attempts, const char* callName, void (AdManager::*load)());
    // The ad double cash reward: duration, offer, the bonus, and the wait for the next ad.
    static void GrantAdCash();

    AdNetwork* network = nullptr;
    int initListener = -1;
    int callbackListener = -1;
};

}  // namespace bw
