#pragma once
// AttributionIdConstants: the milestone names the attribution service knows events by. Each
// name stands for a 6-character event token of the attribution account; the tokens are the
// attribution adapter's configuration ("eventTokens" of attribution.json), so a milestone is
// tracked by its name and its token is looked up where it is configured, never here.
//
//     Attribution::Current().TrackEvent(AttributionIdConstants::EventTokensForPlaytime[0]);  // "playtime_5"

#include <array>

namespace bw {

struct AttributionIdConstants {
    static constexpr std::array<const char*, 8> EventTokensForPlaytime = {
        "playtime_5", "playtime_10", "playtime_20", "playtime_40", "playtime_80", "playtime_150", "playtime_250", "playtime_400"};

    static constexpr std::array<const char*, 25> EventTokensForOther = {
        "ad_revenue_05_usd", "ad_revenue_1_usd", "ad_revenue_2_usd", "ad_revenue_4_usd", "ad_revenue_6_usd",
        "ad_revenue_7_usd", "ad_revenue_10_usd", "ad_revenue_15_usd", "ecpm_5_usd", "ecpm_15_usd",
        "ecpm_25_usd", "ecpm_35_usd", "ecpm_45_usd", "ecpm_65_usd", "ecpm_85_usd",
        "ecpm_100_usd", "ad_impressions_1", "ad_impressions_5", "ad_impressions_10", "ad_impressions_20",
        "ad_impressions_25", "ad_impressions_45", "ad_impressions_100", "ad_impressions_200", "ad_impressions_500"};

    // Looked up by nothing; its token is empty.
    static constexpr const char* EventTokenForCrossPromo = "cross_1";
};

}  // namespace bw
