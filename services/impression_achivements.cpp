/*
 * Counts paid ad impressions and reports each milestone the first time its total is reached.
 * Listen subscribes to the ad network, whose callback goes through RewardHandle or InterHandle to
 * OnImpressionTrackedEvent; there the counters are raised and stored, and the open milestones are
 * tried with Handle. OnEnable restores the counters and the reached flags from the preferences, so
 * progress carries over between starts.
 */
#include "services/impression_achivements.h"

#include <utility>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "services/adapters/ad_network.h"
#include "services/adapters/app_metrics.h"
#include "services/adapters/attribution.h"
#include "services/adapters/event_analytics.h"
#include "services/adapters/game_analytics.h"
#include "services/adapters/social_sdk.h"

namespace bw {

namespace {

using Type = ImpressionAchivementType;

PreferenceStore& Store() { return PreferenceStore::Current(); }

// The key uses the milestone's number and not its place in the list: the first entry, revenue 0.5,
// is kept under "impressionAchivement_8". Renumbering an entry would tie it to another stored
// flag.
std::string FlagKey(const ImpressionAchivement& achivement) {
    return "impressionAchivement_" + std::to_string(achivement.NumberOfAchivement);
}

// The counters under their own names.
struct Counter {
    // Must match the texts OnEnable reads and OnImpressionTrackedEvent writes, since this table
    // serves only to set the zeros of a first start.
    const char* key;
    bool isInt;
};
constexpr std::array<Counter, 6> kCounters = {{{"userRewardedImpressions", true},
                                               {"userInterImpressions", true},
                                               {"userRewardedAdRevenue", false},
                                               {"userRewardedECPM", false},
                                               {"userInterAdRevenue", false},
                                               {"userInterECPM", false}}};

}  // namespace

// Each entry holds its kind, the threshold, whether it was reached, and the number its flag is
// stored under. The numbers are unique from 0 to 24 but do not follow the list: 20 impressions has
// 24 and stands between 18 and 19.
std::array<ImpressionAchivement, 25> ImpressionAchivements::DefaultAchivements() {
    return {{{Type::TotalRevenue, 0.5f, false, 8},      {Type::TotalRevenue, 1, false, 9},
             {Type::TotalRevenue, 2, false, 10},        {Type::TotalRevenue, 4, false, 11},
             {Type::TotalRevenue, 6, false, 12},        {Type::TotalRevenue, 7, false, 13},
             {Type::TotalRevenue, 10, false, 14},       {Type::TotalRevenue, 15, false, 15},
             {Type::TotalEcpm, 5, false, 0},            {Type::TotalEcpm, 15, false, 1},
             {Type::TotalEcpm, 25, false, 2},           {Type::TotalEcpm, 35, false, 3},
             {Type::TotalEcpm, 45, false, 4},           {Type::TotalEcpm, 65, false, 5},
             {Type::TotalEcpm, 85, false, 6},           {Type::TotalEcpm, 100, false, 7},
             {Type::TotalImpressions, 1, false, 16},    {Type::TotalImpressions, 5, false, 17},
             {Type::TotalImpressions, 10, false, 18},   {Type::TotalImpressions, 20, false, 24},
             {Type::TotalImpressions, 25, false, 19},   {Type::TotalImpressions, 45, false, 20},
             {Type::TotalImpressions, 100, false, 21},  {Type::TotalImpressions, 200, false, 22},
             {Type::TotalImpressions, 500, false, 23}}};
}

// Builds the name under which the attribution service looks up its token, so the result must equal
// an entry of AttributionIdConstants.
std::string ImpressionAchivements::MilestoneName(const ImpressionAchivement& achivement) {
    std::string value = fmt::format("{}", achivement.Value);
    switch (achivement.Type) {
        case Type::TotalRevenue:
            // Drops the decimal point: 0.5 becomes "05" and gives "ad_revenue_05_usd", while 10
            // stays "10". The thresholds of the other kinds are whole numbers and need no such
            // step.
            std::erase(value, '.');
            std::erase(value, ',');
            return "ad_revenue_" + value + "_usd";
        case Type::TotalEcpm:
            return "ecpm_" + value + "_usd";
        case Type::TotalImpressions:
            return "ad_impressions_" + value;
    }
    return value;
}

void ImpressionAchivements::Awake() {
    // The first instance stays in charge. Listen turns the others away, so an impression is not
    // counted twice.
    if (!instance) {
        instance = this;
    }
    Listen();
}

void ImpressionAchivements::OnDestroy() {
    // The saved pointer is used only if it is still the current network; one that has been
    // replaced might no longer exist.
    if (listened && listened == AdNetwork::Current()) {
        listened->RemoveListener(listenerId);
    }
    if (instance == this) {
        instance = nullptr;
    }
}

// The network may be missing at Awake or change later, so the subscription is tried again each
// frame.
void ImpressionAchivements::Update() { Listen(); }

void ImpressionAchivements::Listen() {
    AdNetwork* network = AdNetwork::Current();
    // Without the last test, the call from Update would add another listener every frame.
    if (instance != this || !network || network == listened) {
        return;
    }
    listened = network;
    AdNetworkListener listener;
    // The callback holds a bare pointer to this component, which is why OnDestroy has to remove
    // the listener.
    listener.revenuePaid = [this](const AdImpression& impression) {
        // The unit is named by its format: its identifier is the network's configuration.
        const ImpressionAdInfo info{impression.revenue, impression.networkName, AdFormatName(impression.format)};
        // Impressions of other formats are dropped here: they raise no counter and send no event.
        if (impression.format == AdFormat::Rewarded) {
            RewardHandle(info.adUnitIdentifier, info);
        } else if (impression.format == AdFormat::Interstitial) {
            InterHandle(info.adUnitIdentifier, info);
        }
    };
    listenerId = network->AddListener(std::move(listener));
}

void ImpressionAchivements::OnEnable() {
    // Enabling the component again must not load the stored values a second time.
    if (enabledOnce) {
        return;
    }
    enabledOnce = true;
    PreferenceStore& store = Store();
    // This one key stands for the whole set. If it is absent, this is a first start and all
    // counters and flags are written as zero; if present, the rest is read back.
    if (!store.HasKey("userRewardedImpressions")) {
        for (const Counter& counter : kCounters) {
            counter.isInt ? store.SetInt(counter.key, 0) : store.SetFloat(counter.key, 0.0f);
        }
        for (const ImpressionAchivement& achivement : Achivements) {
            store.SetInt(FlagKey(achivement), 0);
        }
    } else {
        userRewardedImpressions = store.GetInt("userRewardedImpressions");
        userInterImpressions = store.GetInt("userInterImpressions");
        userRewardedAdRevenue = store.GetFloat("userRewardedAdRevenue");
        userRewardedECPM = store.GetFloat("userRewardedECPM");
        userInterAdRevenue = store.GetFloat("userInterAdRevenue");
        userInterECPM = store.GetFloat("userInterECPM");
        for (ImpressionAchivement& achivement : Achivements) {
            achivement.Achived = store.GetInt(FlagKey(achivement)) != 0;
        }
    }
    store.Flush();
}

void ImpressionAchivements::RewardHandle(std::string_view adUnitId, const ImpressionAdInfo& adInfo) {
    Log::Info(fmt::format("OnRewardedAdDisplayedEvent: {}", adUnitId));
    OnImpressionTrackedEvent(adUnitId, "rewarded video", adInfo);
}

void ImpressionAchivements::InterHandle(std::string_view adUnitId, const ImpressionAdInfo& adInfo) {
    Log::Info(fmt::format("OnInterstitialDisplayedEvent: {}", adUnitId));
    OnImpressionTrackedEvent(adUnitId, "fullscreen", adInfo);
}

void ImpressionAchivements::OnImpressionTrackedEvent(std::string_view adUnitId, std::string_view adFormat,
                                                     const ImpressionAdInfo& adInfo) {
    const double r = adInfo.revenue;
    Log::Info(fmt::format("ImpressionSuccessEvent: {}", r));
    // Sent for each impression that arrives here, before the counters change and whether or not a
    // milestone follows.
    EventAnalytics& events = EventAnalytics::Current();
    events.LogEvent("ad_impression_mediation", {{"ad_platform", kAdPlatform},
                                                {"ad_source", adInfo.networkName},
                                                {"ad_unit_name", std::string(adUnitId)},
                                                {"ad_format", std::string(adFormat)},
                                                {"currency", "USD"},
                                                {"value", fmt::format("{}", r)}});
    PreferenceStore& store = Store();
    // The two format texts must equal those passed by RewardHandle and InterHandle; with another
    // text no counter would move.
    if (adFormat == "rewarded video") {
        userRewardedImpressions += 1;
        userRewardedAdRevenue += static_cast<float>(r);
        // Revenue per thousand impressions, averaged over all those counted so far: 0.03 from 4
        // impressions gives 7.5. The count is raised first, so the very first impression divides
        // by 1.
        userRewardedECPM = userRewardedAdRevenue / static_cast<float>(userRewardedImpressions) * 1000.0f;
        events.LogEvent("ad_reward");
        store.SetInt("userRewardedImpressions", userRewardedImpressions);
        store.SetFloat("userRewardedAdRevenue", userRewardedAdRevenue);
        store.SetFloat("userRewardedECPM", userRewardedECPM);
    } else if (adFormat == "fullscreen") {
        userInterImpressions += 1;
        userInterAdRevenue += static_cast<float>(r);
        userInterECPM = userInterAdRevenue / static_cast<float>(userInterImpressions) * 1000.0f;
        store.SetInt("userInterImpressions", userInterImpressions);
        store.SetFloat("userInterAdRevenue", userInterAdRevenue);
        store.SetFloat("userInterECPM", userInterECPM);
    }
    // Flushed before the milestones are tried, so the new counts do not wait for the reports
    // below.
    store.Flush();

    const double revenue = static_cast<double>(userRewardedAdRevenue) + static_cast<double>(userInterAdRevenue);
    const int impressions = userRewardedImpressions + userInterImpressions;
    // Worked out from the joint sums, not as the mean of the two stored values. With 0.06 from 2
    // rewarded ads (30) and 0.01 from 8 interstitials (1.25), the result is about 7: past the
    // threshold of 5 but short of 15, which the mean would have passed.
    const double ecpm = impressions > 0 ? revenue / impressions * 1000.0 : 0.0;
    Log::Info(fmt::format("total rev: {} ecpm: {} impression: {}", revenue, ecpm, impressions));

    bool reached = false;
    // One impression can reach several milestones. A first one paying 0.02 has an eCPM of about
    // 20, so it unlocks "ecpm_5", "ecpm_15" and "ad_impressions_1" together.
    for (ImpressionAchivement& achivement : Achivements) {
        // A reached milestone stays reached: the eCPM can fall and climb past the same threshold
        // again without a second report.
        if (achivement.Achived) {
            continue;
        }
        const double total = achivement.Type == Type::TotalRevenue ? revenue
                           : achivement.Type == Type::TotalEcpm    ? ecpm
                                                                   : static_cast<double>(impressions);
        if (Handle(achivement, total)) {
            store.SetInt(FlagKey(achivement), 1);
            reached = true;
        }
    }
    // One flush covers all the flags set in the loop, and most impressions that reach nothing skip
    // it.
    if (reached) {
        store.Flush();
    }
}

bool ImpressionAchivements::Handle(ImpressionAchivement& achivement, double total) {
    // A total equal to the threshold counts, so the fifth impression unlocks the milestone of 5.
    if (static_cast<double>(achivement.Value) > total) {
        return false;
    }
    const std::string name = MilestoneName(achivement);
    if (achivement.Type == Type::TotalRevenue) {
        // Carries the threshold as its value, not the revenue actually earned.
        EventAnalytics::Current().LogEvent(name, {{"currency", "USD"}, {"value", fmt::format("{}", achivement.Value)}});
    } else {
        EventAnalytics::Current().LogEvent(name);
    }
    AppMetrics::Current().ReportEvent("impressionAchivements", p);
    // Gets the measured total instead: 0.52, say, where the event above carried 0.5.
    SocialSdk::Current().LogAppEvent(SocialSdk::kAchievementUnlocked, total, p);
    // Game analytics is told of the impression milestones, not of those for revenue or eCPM.
    if (achivement.Type == Type::TotalImpressions) {
        GameAnalytics::Current().NewDesignEvent(name);
    }
    Attribution::Current().TrackEvent(name);
    switch (achivement.Type) {
        case Type::TotalRevenue:
            Log::Info(fmt::format("Achivement unlocked and send: ad_revenue_{}$", achivement.Value));
            break;
        case Type::TotalEcpm:
            Log::Info(fmt::format("Achivement unlocked and send: eCPM > {}$", achivement.Value));
            break;
        case Type::TotalImpressions:
            Log::Info(fmt::format("Achivement unlocked and send: ad_impressions_{}", achivement.Value));
            break;
    }
    // Stops further reports during this run. The caller takes the true result as its cue to store
    // the flag, which stops them after a restart.
    achivement.Achived = true;
    return true;
}

}  // namespace bw
