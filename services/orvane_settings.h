#pragma once
// OrvaneSettings: the maker SDK's settings, read from assets/orvane_settings.json. The shipped
// file holds placeholders only; a real build's keys and identifiers come from
// orvane_settings.local.json in the data directory (never committed, never logged), whose
// fields replace the shipped ones:
//
//     {
//       "analyticsIosGameKey": "<hex>", "analyticsIosSecretKey": "<hex>",
//       "analyticsAndroidGameKey": "<hex>", "analyticsAndroidSecretKey": "<hex>",
//       "socialAppId": "<digits>",
//       "pushNotificationTime": "20:00",          // or "skip", in any letter case
//       "gameGenre": "Idle",                      // or "Hypercasual"
//       "packageIdentifier": "com.example.game",  // the reminders' channel is named after it
//       "productName": "Bridgewright",
//       "eventAnalyticsCheckSeconds": 0.3         // the desktop's dependency check takes this long
//     }
//
// Every field is optional. A field of the wrong kind or shape is reported by the file and the
// field's name, never its value, and its earlier value kept.
//
//     std::vector<std::string> problems;
//     std::optional<OrvaneSettings> settings = OrvaneSettings::Load(assetFile, dataDirectory, &problems);

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class GameGenre : int { Hypercasual = 0, Idle = 1 };

struct OrvaneSettings {
    std::string analyticsIosGameKey;
    std::string analyticsIosSecretKey;
    std::string analyticsAndroidGameKey;
    std::string analyticsAndroidSecretKey;
    std::string socialAppId;
    std::string pushNotificationTime = "20:00";
    GameGenre gameGenre = GameGenre::Idle;
    std::string packageIdentifier = "com.bridgewright.game";
    std::string productName = "Bridgewright";
    float eventAnalyticsCheckSeconds = 0.3f;

    // Applies the fields of one JSON text over these settings; problems name file and field.
    void Apply(std::string_view text, std::string_view fileName, std::vector<std::string>* problems);
    // The shipped asset, then the data directory's local file over it (when present). Empty when
    // the asset cannot be read.
    static std::optional<OrvaneSettings> Load(const std::filesystem::path& assetFile,
                                              const std::filesystem::path& dataDirectory,
                                              std::vector<std::string>* problems);

    // Every value that is a key or an identifier (for checks that none is ever written out).
    std::vector<std::string> Secrets() const;

    static bool IsHexKey(std::string_view text);   // 1 to 128 of 0-9 a-f A-F
    static bool IsNumericId(std::string_view text); // 1 to 32 digits

    static constexpr const char* kAssetFile = "orvane_settings.json";
    static constexpr const char* kLocalFile = "orvane_settings.local.json";
};

}  // namespace bw
