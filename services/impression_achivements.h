#pragma once
// ImpressionAchivements: counts the paid impressions of the rewarded and interstitial ads,
// sums the revenue the ad network reports for them and fires one-off milestones when the total
// revenue, the average eCPM or the number of impressions passes a threshold. Each milestone is
// reported once per installation to the event-analytics, app-metrics, social and attribution
// services (impressions also to game analytics) and its flag is stored under
// "impressionAchivement_" + its number. The counters live in the preference store under their
// own names ("userRewardedImpressions", "userRewardedAdRevenue", ...).
//
// It listens to the current ad network's revenue events by itself (from the frame the network
// exists); tests call OnImpressionTrackedEvent directly.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "services/adapters/analytics_adapter.h"

namespace bw {

class AdNetwork;
struct AdImpression;

enum class ImpressionAchivementType : int { TotalRevenue = 0, TotalEcpm = 1, TotalImpressions = 2 };

struct ImpressionAchivement {
    ImpressionAchivementType Type = ImpressionAchivementType::TotalRevenue;
    float Value = 0.0f;
    bool Achived = false;
    int NumberOfAchivement = 0;
};

// What the network says about one paid impression.
struct ImpressionAdInfo {
    double revenue = 0.0;  // US dollars
    std::string networkName;
    std::string adUnitIdentifier;
};

class ImpressionAchivements : public Component {
public:
    // ---- kept ----
    int userRewardedImpressions = 0;
    int userInterImpressions = 0;
    float userRewardedAdRevenue = 0.0f;
    float userRewardedECPM = 0.0f;
    float userInterAdRevenue = 0.0f;
    float userInterECPM = 0.0f;
    AnalyticsParameters p;  // sent with the milestone events; nothing fills it

    // Checked in this order: revenue, eCPM, impressions.
    std::array<ImpressionAchivement, 25> Achivements = DefaultAchivements();

    static inline ImpressionAchivements* instance = nullptr;

    // ---- the ad network's revenue events ----
    void RewardHandle(std::string_view adUnitId, const ImpressionAdInfo& adInfo);
    void InterHandle(std::string_view adUnitId, const ImpressionAdInfo& adInfo);
    void OnImpressionTrackedEvent(std::string_view adUnitId, std::string_view adFormat, const ImpressionAdInfo& adInfo);

    // The milestone's name: "ad_revenue_05_usd", "ecpm_5_usd", "ad_impressions_1".
    static std::string MilestoneName(const ImpressionAchivement& achivement);
    static std::array<ImpressionAchivement, 25> DefaultAchivements();
    static constexpr const char* kAdPlatform = "house";

    // ---- lifecycle ----
    const char* TypeName() const override { return "ImpressionAchivements"; }
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Listen();
    // Reports the milestone when its threshold is at most `total`; true when it did.
    bool Handle(ImpressionAchivement& achivement, double total);

    AdNetwork* listened = nullptr;
    int listenerId = 0;
    bool enabledOnce = false;
};

}  // namespace bw
