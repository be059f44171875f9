/*
 * Drives the ad network through its listener callbacks and turns an earned reward into a game
 * effect. Start registers a listener for the network's start; once that is reported, the remaining
 * callbacks are registered and the ad units are set up, after the consent answer. From then on,
 * closed or failed ads lead to new loads, with delays that grow after repeated failures. A
 * requester writes adType before ShowRewarded, and the reward callback uses that shared value to
 * pick a row of RewardTable.
 */
#include "services/ad_manager.h"

#include <algorithm>
#include <cmath>

#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/adapters/ad_network.h"
#include "services/analytics.h"
#include "services/tracking_consent.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

constexpr glm::vec4 kBannerBackground{1.0f, 1.0f, 1.0f, 1.0f};

// Runs a success handler of the canvas when there is one.
template <class Call>
void OnCanvas(const Call& call) {
    // Without a canvas the call is dropped, so an ad that outlives the interface does no harm
    // here, but its canvas effect is lost.
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        call(*canvas);
    }
}

// The team-done rewards: the screen closes and the next team works faster.
void TeamDone(WorkerColor nextTeam) {
    OnCanvas([](BridgeCanvasMain& canvas) { canvas.CloseTeamDoneScreen(); });
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->SetTeamSpeedModifier(nextTeam, 0.5f);
    }
}

void FlyingCash() {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) {
        return;
    }
    // The amount is computed when the reward arrives, not when the ad was requested. A segment
    // reward of 200 with a multiplier of 3 gives 600.
    const BigNumber amount = data->GetMoneyPerSegmentReward() * data->flyingFoodMultiplierBuiltSegment;
    OnCanvas([&amount](BridgeCanvasMain& canvas) { canvas.OnEventFlyingCashWatchVideoSuccess(amount); });
}

}  // namespace

const char* AdTypeName(AdType type) {
    const int index = static_cast<int>(type);
    // An enum class can hold any int through a cast, such as one read from a file, hence the range
    // check before indexing.
    return index >= 0 && index < kAdTypeCount ? kAdTypeNames[index] : "Unknown";
}

const std::array<AdRewardEntry, kAdTypeCount>& AdManager::RewardTable() {
    using Canvas = BridgeCanvasMain;
    // The dispatch indexes this table by the AdType number and does not compare the type column,
    // so a row out of place would grant another type's reward. Rows with two nulls grant and
    // report nothing.
    static const std::array<AdRewardEntry, kAdTypeCount> table = {{
        {AdType::Unpaused, "ReturnedToGameX3",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnUnpauseX3WatchVideoSuccess(); }); }},
        {AdType::LevelUp, "LevelUpX3", [] { OnCanvas([](Canvas& canvas) { canvas.OnLevelUpX3WatchVideoSuccess(); }); }},
        {AdType::EventCash, "EventCash",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnEventCashWatchVideoSuccess(); }); }},
        {AdType::EventPower, "EventPower",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnEventPowerWatchVideoSuccess(); }); }},
        {AdType::EventSpeed, "EventSpeed",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnEventSpeedWatchVideoSuccess(); }); }},
        {AdType::FlyingCash, "FlyingCash", &FlyingCash, true},
        {AdType::AdCash, "AdCash", &AdManager::GrantAdCash},
        {AdType::ShopSpeed, nullptr, nullptr},
        {AdType::DailyReward, "DailyReward",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnDailyRewardX3WatchVideoSuccess(); }); }},
        {AdType::ToyQualityUpgrade, nullptr, nullptr},
        {AdType::SpeedUpgrade, nullptr, nullptr},
        {AdType::MachineUpgrade, nullptr, nullptr},
        {AdType::TeamDoneRed, "TeamDoneRed", [] { TeamDone(WorkerColor::BLUE); }},
        {AdType::TeamDoneBlue, "TeamDoneBlue", [] { TeamDone(WorkerColor::YELLOW); }},
        {AdType::TeamDoneYellow, "TeamDoneYellow", [] { TeamDone(WorkerColor::RED); }},
        {AdType::FreeDiamonds, "FreeDiamonds",
         [] { OnCanvas([](Canvas& canvas) { canvas.OnGetDiamondsWatchVideoSuccess(); }); }},
    }};
    return table;
}

float AdManager::RetryDelaySeconds(int attempt) {
    // Attempt 1 waits 2 seconds, attempt 3 waits 8, and from attempt 6 on the wait stays at 64.
    return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(kMaxRetryExponent, attempt))));
}

// ---- Lifecycle ----

void AdManager::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject()->Root());
}

void AdManager::Start() {
    // A duplicate that asked for its own destruction in Awake must not start the network a second
    // time.
    if (instance == this) {
        StartNetwork();
    }
}

void AdManager::OnDestroy() {
    // A network that went first (it clears itself as the current one) has no listeners left.
    if (network && AdNetwork::Current() == network) {
        // The callbacks capture this, so they have to go before the object does. An id still at -1
        // matches no listener, because the network numbers them from 1.
        network->RemoveListener(initListener);
        network->RemoveListener(callbackListener);
    }
    network = nullptr;
    if (instance == this) {
        instance = nullptr;
    }
}

void AdManager::StartNetwork() {
    network = AdNetwork::Current();
    if (!network) {
        Log::Info("AdManager: no ad network is attached; no ads are shown");
        return;
    }
    AdNetworkListener listener;
    listener.initialized = [this] {
        initialized = true;
        InitCallbacks();
        OnMediationInitialized();
    };
    initListener = network->AddListener(std::move(listener));
    // Initialize comes after AddListener so that the initialized callback has a receiver.
    network->Initialize();
}

void AdManager::InitCallbacks() {
    // A second registration would deliver each callback twice, and so grant each reward twice. The
    // stored id doubles as the "already registered" mark.
    if (!network || callbackListener >= 0) {
        return;
    }
    AdNetworkListener listener;
    listener.loaded = [this](AdFormat format) {
        if (format == AdFormat::Rewarded) OnRewardedVideoLoadedEvent();
        if (format == AdFormat::Interstitial) OnInterstitialLoadedEvent();
    };
    listener.loadFailed = [this](AdFormat format, const AdError&) {
        if (format == AdFormat::Rewarded) OnRewardedVideoFailedEvent();
        if (format == AdFormat::Interstitial) OnInterstitialFailedEvent();
    };
    listener.displayFailed = [this](AdFormat format, const AdError&) {
        // A rewarded ad that fails to display is reloaded at once, while an interstitial goes
        // through the back-off.
        if (format == AdFormat::Rewarded) OnRewardedVideoExpiredEvent();
        if (format == AdFormat::Interstitial) OnInterstitialDisplayFailedEvent();
    };
    // An interstitial's display and its end both ask for the next one.
    listener.displayed = [this](AdFormat format) {
        if (format == AdFormat::Interstitial) OnInterstitialDismissedEvent();
    };
    listener.hidden = [this](AdFormat format) {
        if (format == AdFormat::Rewarded) OnRewardedVideoClosedEvent();
        if (format == AdFormat::Interstitial) OnInterstitialDismissedEvent();
    };
    // The network's own label and amount are ignored; what the player gets depends on adType
    // alone.
    listener.rewardEarned = [this](const AdReward&) { OnRewardedVideoRecievedRewardEvent(); };
    callbackListener = network->AddListener(std::move(listener));
}

void AdManager::OnMediationInitialized() {
    // Nothing loads or shows under the first start's consent question: the units wait for its
    // answer, as the SDK's load routine does.
    if (!TrackingConsent::Finished()) {
        Log::Info("AdManager: ad network started; the ad units wait for the consent answer");
        StartRoutine(SetUpAdUnitsOnceAnswered());
        return;
    }
    SetUpAdUnits();
}

Routine AdManager::SetUpAdUnitsOnceAnswered() {
    // The routine resumes once the consent question is answered, then does the same set-up as the
    // direct path.
    co_await WaitUntil([] { return TrackingConsent::Finished(); });
    SetUpAdUnits();
}

void AdManager::SetUpAdUnits() {
    Log::Info("AdManager: ad network started; setting up the ad units");
    // This return comes before the first loads and the banner's creation. The show and load
    // methods below do not read the flag themselves, so their callers have to.
    if (Keys::LoadBool(Keys::NO_ADS, false)) {
        Log::Info("AdManager: ads are off for this player");
        return;
    }
    LoadInterstitial();
    LoadRewardedAd();
    if (network) {
        // The banner must exist before ShowBanner is called on it.
        network->CreateBanner(kBannerBackground);
    }
    ShowBanner();
    Log::Info("AdManager: ad units set up");
}

// ---- Requests ----

bool AdManager::IsRewardedVideoReady() const { return network && network->IsReady(AdFormat::Rewarded); }

void AdManager::ShowRewarded() {
    if (IsRewardedVideoReady()) {
        network->Show(AdFormat::Rewarded);
    } else {
        // The request is not remembered: when this load finishes, the loaded callback merely
        // resets the retry count, and the player has to ask again.
        LoadRewardedAd();
    }
}

void AdManager::ShowInterstitial() {
    if (network && network->IsReady(AdFormat::Interstitial)) {
        network->Show(AdFormat::Interstitial);
    } else {
        LoadInterstitial();
    }
}

void AdManager::ShowBanner() {
    if (network && TrackingConsent::Finished()) {
        network->ShowBanner();
    }
}

float AdManager::BannerHeight() const { return network ? network->BannerHeight() : 0.0f; }

void AdManager::DestroyBanner() {
    if (network) {
        network->DestroyBanner();
    }
}

void AdManager::LoadRewardedAd() {
    // The consent check is repeated here because other components and delayed reloads call this
    // directly, bypassing OnMediationInitialized.
    if (network && TrackingConsent::Finished()) {
        network->Load(AdFormat::Rewarded);
    }
}

void AdManager::LoadInterstitial() {
    if (network && TrackingConsent::Finished()) {
        network->Load(AdFormat::Interstitial);
    }
}

// ---- Callbacks ----

void AdManager::ScheduleReload(int& attempts, const char* callName, void (AdManager::*load)()) {
    // Counting before computing the delay makes the first failure wait 2 seconds and the next one
    // 4. The reference is to the format's own member counter, so rewarded and interstitial
    // failures back off separately.
    ++attempts;
    // Every failure schedules its own reload: pending ones are neither cancelled nor merged.
    Invoke(callName, RetryDelaySeconds(attempts), [this, load] { (this->*load)(); });
}

void AdManager::OnRewardedVideoLoadedEvent() {
    // The unit's identifier is configuration and stays out of the log: its format names it.
    Log::Info("Loaded Reward Event rewarded");
    // After a successful load the next failure starts again at the 2-second delay.
    rewardRetryAttempt = 0;
}

void AdManager::OnRewardedVideoFailedEvent() {
    Log::Info("Failed Reward Event");
    ScheduleReload(rewardRetryAttempt, "LoadRewardedAd", &AdManager::LoadRewardedAd);
}

void AdManager::OnRewardedVideoClosedEvent() { LoadRewardedAd(); }

void AdManager::OnRewardedVideoExpiredEvent() { LoadRewardedAd(); }

void AdManager::OnInterstitialDismissedEvent() { LoadInterstitial(); }

void AdManager::OnInterstitialDisplayFailedEvent() {
    // Display failures share the counter and the back-off with load failures.
    ScheduleReload(interRetryAttempt, "LoadInterstitial", &AdManager::LoadInterstitial);
}

void AdManager::OnInterstitialFailedEvent() {
    ScheduleReload(interRetryAttempt, "LoadInterstitial", &AdManager::LoadInterstitial);
}

void AdManager::OnInterstitialLoadedEvent() { interRetryAttempt = 0; }

// ---- The reward dispatch ----

void AdManager::OnRewardedVideoRecievedRewardEvent() {
    // adType keeps its value after the dispatch, so a further reward without a new request type
    // repeats the same action.
    const int index = static_cast<int>(adType);
    if (index >= 0 && index < kAdTypeCount) {
        const AdRewardEntry& entry = RewardTable()[index];
        if (entry.rewardName && entry.reportFirst) {
            Analytics::OnRewardVideoShown(entry.rewardName);
        }
        if (entry.action) {
            entry.action();
        }
        if (entry.rewardName && !entry.reportFirst) {
            Analytics::OnRewardVideoShown(entry.rewardName);
        }
    }
    // Counted even when the row has no action or the type is out of range.
    ++rewardsDispatched;
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        // The counter stops at its cap: 4 becomes 5, and 5 stays 5.
        game->adRewardCounter = std::min(game->adRewardCounter + 1, kMaxAdRewardCounter);
    }
    Log::Info("Shown Reward Event");
}

void AdManager::GrantAdCash() {
    BridgeGameManager* game = BridgeGameManager::instance;
    BridgeDataManager* data = BridgeDataManager::instance;
    if (!game || !data) {
        return;
    }
    bool bonus = false;
    if (game->doubleCashAdActive) {
        // A watch during a running double cash extends it: 300 seconds become 1200. Otherwise the
        // duration is set, not added to, so no remainder carries over.
        data->doubleCashAdDuration += kAdCashExtensionSeconds;
        bonus = true;
    } else {
        data->doubleCashAdDuration = kAdCashFirstSeconds;
    }
    game->doubleCashAdButtonBonusReceived = bonus;
    game->doubleCashAdButtonActive = false;
    OnCanvas([](BridgeCanvasMain& canvas) { canvas.OnAdCashWatchVideoSuccess(); });
    // The active flag is read again because the canvas handler has run since the first test, and
    // this method does not set the flag itself. After an extension the bonus flag is true, so no
    // wait is started.
    if (game->doubleCashAdActive && !game->doubleCashAdButtonBonusReceived && instance) {
        instance->StartRoutine(BridgeCanvasMain::DoubleCashAdWaitForNewAd());
    }
}

}  // namespace bw
