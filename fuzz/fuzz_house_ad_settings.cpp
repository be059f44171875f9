// Feeds arbitrary text to the house-ad settings reader. Nothing may crash; whatever the text,
// the settings it gives stay within the ranges the network relies on, and no problem message
// repeats an identifier the text held.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/adapters/house_ad_settings.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckFormat(const bw::HouseAdSettings::Format& format) {
    Check(std::isfinite(format.loadSeconds));
    Check(format.fillRate >= 0.0f && format.fillRate <= 1.0f);
    Check(format.displayFailureRate >= 0.0f && format.displayFailureRate <= 1.0f);
    Check(format.countdownSeconds >= 0.0f && format.countdownSeconds <= 600.0f);
    Check(format.revenue >= 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const bw::HouseAdSettings settings = bw::HouseAdSettings::Parse(text, "house_ads.json", &problems);
    CheckFormat(settings.rewarded);
    CheckFormat(settings.interstitial);
    Check(!settings.failureCodes.empty());
    Check(settings.rewardDelaySeconds >= 0.0f && settings.rewardDelaySeconds <= 600.0f);
    Check(settings.store.answerSeconds >= 0.0f && settings.store.answerSeconds <= 600.0f);
    Check(settings.sdkKey.empty() || bw::HouseAdSettings::IsSdkKey(settings.sdkKey));
    for (const std::string* unit : {&settings.bannerAdUnit, &settings.interstitialAdUnit, &settings.rewardedAdUnit}) {
        Check(unit->empty() || bw::HouseAdSettings::IsAdUnitId(*unit));
        for (const std::string& problem : problems) Check(unit->empty() || problem.find(*unit) == std::string::npos);
    }
    return 0;
}
