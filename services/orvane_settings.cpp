/*
 * Loads the SDK settings in two layers: the required asset file first, then an optional local file
 * from the data directory. Both go through Apply, which replaces only the fields a file holds in
 * valid form, so the local file can override a single value. Rejected fields keep their earlier
 * value and add a line to the problem list, and that line does not repeat the rejected value.
 */
#include "services/orvane_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace bw {

namespace {

using json = nlohmann::json;

void Problem(std::vector<std::string>* problems, std::string text) {
    if (problems) problems->push_back(std::move(text));
}

// Leaves text untouched when the file cannot be opened, and replaces it whole otherwise, so Load
// can reuse one buffer for both files.
bool ReadText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

// Accepts 1 to 128 hexadecimal digits in either case, with no prefix or separators: "0x1F" fails
// on the 'x'.
bool OrvaneSettings::IsHexKey(std::string_view text) {
    return !text.empty() && text.size() <= 128 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The id stays text, so up to 32 digits fit without overflow and leading zeros are kept.
bool OrvaneSettings::IsNumericId(std::string_view text) {
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void OrvaneSettings::Apply(std::string_view text, std::string_view fileName, std::vector<std::string>* problems) {
    // Parsing without exceptions turns malformed JSON into a discarded value. Apply then returns
    // with all fields as they were.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Problem(problems, fmt::format("{}: not a JSON object", fileName));
        return;
    }
    // A field of the right kind and shape replaces the value; otherwise one line naming it.
    const auto text_field = [&](const char* name, std::string& value, bool (*shape)(std::string_view), const char* expected) {
        const auto found = root.find(name);
        if (found == root.end()) return;
        // The type is tested before the shape because get_ref throws on a value that is not a
        // string. A null shape accepts any string.
        if (!found->is_string() || (shape && !shape(found->get_ref<const std::string&>()))) {
            Problem(problems, fmt::format("{}: \"{}\" must be {}", fileName, name, expected));
            return;
        }
        value = found->get<std::string>();
    };
    text_field("analyticsIosGameKey", analyticsIosGameKey, &IsHexKey, "hexadecimal text");
    text_field("analyticsIosSecretKey", analyticsIosSecretKey, &IsHexKey, "hexadecimal text");
    text_field("analyticsAndroidGameKey", analyticsAndroidGameKey, &IsHexKey, "hexadecimal text");
    text_field("analyticsAndroidSecretKey", analyticsAndroidSecretKey, &IsHexKey, "hexadecimal text");
    text_field("socialAppId", socialAppId, &IsNumericId, "text of digits");
    // Only the type is checked here; the clock format is checked later, when
    // NotificationController receives the time.
    text_field("pushNotificationTime", pushNotificationTime, nullptr, "text (\"20:00\" or \"skip\")");
    text_field("packageIdentifier", packageIdentifier, nullptr, "text");
    text_field("productName", productName, nullptr, "text");

    if (const auto genre = root.find("gameGenre"); genre != root.end()) {
        // The match is exact, so "idle" is reported as a problem and the current genre stays.
        if (genre->is_string() && genre->get_ref<const std::string&>() == "Hypercasual") {
            gameGenre = GameGenre::Hypercasual;
        } else if (genre->is_string() && genre->get_ref<const std::string&>() == "Idle") {
            gameGenre = GameGenre::Idle;
        } else {
            Problem(problems, fmt::format("{}: \"gameGenre\" must be \"Hypercasual\" or \"Idle\"", fileName));
        }
    }
    if (const auto seconds = root.find("eventAnalyticsCheckSeconds"); seconds != root.end()) {
        // is_number comes first because get<double> throws on other types. Both ends are allowed:
        // 0 and 60 pass, while -1 and 60.5 are reported.
        const bool fits = seconds->is_number() && std::isfinite(seconds->get<double>()) && seconds->get<double>() >= 0.0 &&
                          seconds->get<double>() <= 60.0;
        if (fits) {
            eventAnalyticsCheckSeconds = seconds->get<float>();
        } else {
            Problem(problems, fmt::format("{}: \"eventAnalyticsCheckSeconds\" must be a number of seconds from 0 to 60",
                                          fileName));
        }
    }
}

std::optional<OrvaneSettings> OrvaneSettings::Load(const std::filesystem::path& assetFile,
                                                   const std::filesystem::path& dataDirectory,
                                                   std::vector<std::string>* problems) {
    std::string text;
    // Only an asset file that cannot be opened gives no settings. One with malformed content still
    // returns the defaults plus a problem line.
    if (!ReadText(assetFile, text)) {
        return std::nullopt;
    }
    OrvaneSettings settings;
    settings.Apply(text, assetFile.filename().string(), problems);
    if (!dataDirectory.empty()) {
        const std::filesystem::path local = dataDirectory / kLocalFile;
        // A missing local file is normal and is not reported.
        if (ReadText(local, text)) {
            settings.Apply(text, kLocalFile, problems);
        }
    }
    return settings;
}

// Returns copies of the four analytics keys and the social app id in this order, leaving out unset
// ones. With two keys and the id set, the list has three entries; equal values are not merged. A
// new confidential field has to be added to this list by hand.
std::vector<std::string> OrvaneSettings::Secrets() const {
    std::vector<std::string> secrets;
    for (const std::string* value : {&analyticsIosGameKey, &analyticsIosSecretKey, &analyticsAndroidGameKey,
                                     &analyticsAndroidSecretKey, &socialAppId}) {
        if (!value->empty()) secrets.push_back(*value);
    }
    return secrets;
}

}  // namespace bw
