#pragma once
// HouseAdSettings: how the desktop's house-ad network behaves, read from house_ads.json in the
// data directory, so a tester can make ads slow, fail or never load without building anything:
//
//     {
//       "sdkKey": "<86 letters, digits, '-' and '_'>",
//       "adUnits": {"banner": "<16 hex>", "interstitial": "<16 hex>", "rewarded": "<16 hex>"},
//       "initializeSeconds": 0.5,
//       "rewarded":     {"loadSeconds": 1.5, "fillRate": 1.0, "displayFailureRate": 0.0,
//                        "countdownSeconds": 5, "revenue": 0.012},
//       "interstitial": {"loadSeconds": 1.5, "fillRate": 1.0, "displayFailureRate": 0.0,
//                        "countdownSeconds": 3, "revenue": 0.006},
//       "banner":       {"revenue": 0.0004},
//       "failureCodes": [204, -1009],
//       "displayFailureCode": -23,
//       "rewardDelaySeconds": 0.5,
//       "store": {"outcome": "pay", "failureCode": 2, "answerSeconds": 0.3}
//     }
//
// Every field is optional. loadSeconds below 0 means a load never answers. A failed load takes
// the next code of failureCodes in turn. Times are seconds of the game clock. A field of
// the wrong kind or out of range is reported (file and field, never its value) and its default
// kept. "store" is the desktop's sandbox store (sandbox_store.h): what a confirmed purchase
// answers ("pay", "cancel" as if the player backed out of the store's sheet, "fail" with
// failureCode) and how long the store takes to answer. The key and the ad units are the account's configuration: no message ever shows them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct HouseAdSettings {
    // What one full-screen format does.
    struct Format {
        float loadSeconds = 1.5f;          // from a load request to its answer; < 0: never
        float fillRate = 1.0f;             // share of loads that bring an ad, 0..1
        float displayFailureRate = 0.0f;   // share of shows that fail, 0..1
        float countdownSeconds = 5.0f;     // before the close control appears
        double revenue = 0.0;              // paid per impression
    };

    std::string sdkKey;
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
    std::string rewardedAdUnit;

    float initializeSeconds = 0.5f;
    Format rewarded;
    Format interstitial{1.5f, 1.0f, 0.0f, 3.0f, 0.0};
    double bannerRevenue = 0.0;
    std::vector<int> failureCodes{204};
    int displayFailureCode = -23;
    float rewardDelaySeconds = 0.5f;       // from the end of the countdown to the reward

    // The sandbox store's answer to a confirmed purchase.
    enum class StoreOutcome { Pay, Cancel, Fail };
    struct Store {
        StoreOutcome outcome = StoreOutcome::Pay;
        int failureCode = 2;
        float answerSeconds = 0.3f;        // from the confirmation to the answer
    };
    Store store;

    // Reads the JSON text; problems (one line each, naming the file and the field) go to
    // `problems`. Text that is not a JSON object gives the defaults and one problem.
    static HouseAdSettings Parse(std::string_view text, std::string_view fileName, std::vector<std::string>* problems);
    // Parse of a file; a missing or unreadable file gives the defaults and one problem.
    static HouseAdSettings ReadFile(const std::filesystem::path& file, std::vector<std::string>* problems);

    // The shape the account gives identifiers.
    static bool IsAdUnitId(std::string_view text);  // 16 lowercase hexadecimal digits
    static bool IsSdkKey(std::string_view text);    // 86 of A-Z a-z 0-9 - _
};

}  // namespace bw
