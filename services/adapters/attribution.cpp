/*
 * Reports named install-attribution events, but only those that have a valid token in a JSON
 * configuration. Current() hands out the service that was set, or a local one that it reopens
 * whenever the running engine's data directory differs from the one last read. Open() fills the
 * token table that TrackEvent() checks, and tracking consent is asked before anything is reported
 * or started. A tracked event goes to the service channel and, when there is a data directory, to
 * a file of JSON lines.
 */
#include "services/adapters/attribution.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "services/adapters/service_channel.h"
#include "services/tracking_consent.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

const fs::path kDefaultSettings = fs::path(BW_SOURCE_DIR) / "assets" / "attribution.json";

Attribution* currentService = nullptr;

const ServiceChannel kChannel("attribution");

// A missing key and a value that is not a string both give an empty string, so callers need no
// check of their own.
std::string TextOr(const nlohmann::json& object, const char* key) {
    const auto value = object.find(key);
    return value != object.end() && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

Attribution::~Attribution() {
    // Only the service in use clears the pointer; destroying one that was already replaced leaves
    // its successor current.
    if (currentService == this) {
        currentService = nullptr;
    }
}

Attribution& Attribution::Current() {
    if (currentService) {
        return *currentService;
    }
    // The desktop's service follows the running engine's data directory.
    static LocalAttribution local;
    const Engine* engine = Engine::Current();
    const fs::path directory = engine ? engine->DataDirectory() : fs::path();
    // IsOpen() is needed besides the comparison: before the first Open() the stored directory is
    // empty, which equals the path used when no engine runs, and the shipped defaults would then
    // never be read.
    if (!local.IsOpen() || local.DataDirectory() != directory) {
        local.Open(directory);
    }
    return local;
}

void Attribution::SetCurrent(Attribution* service) { currentService = service; }

bool LocalAttribution::IsEventToken(std::string_view text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool LocalAttribution::IsAppToken(std::string_view text) {
    return text.size() == 12 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void LocalAttribution::Open(const fs::path& dataDirectory) {
    opened = true;
    directory = dataDirectory;
    // Everything read earlier is dropped first, so an early return below leaves no tokens of the
    // previous directory. The tracked count is not reset and runs on across directories.
    eventTokens.clear();
    appToken.clear();
    attribution.reset();
    fs::path settings = kDefaultSettings;
    eventFile.clear();
    if (!dataDirectory.empty()) {
        settings = dataDirectory / "attribution.json";
        eventFile = dataDirectory / "attribution_events.jsonl";
        std::error_code error;
        if (!fs::exists(settings, error)) {
            fs::copy_file(kDefaultSettings, settings, error);
            // When the copy fails, the shipped settings are read directly, while events still go
            // to the file in the data directory.
            if (error) {
                settings = kDefaultSettings;
            }
        }
    }
    std::ifstream in(settings);
    // With exceptions off, a file that is missing or malformed gives a discarded value, which the
    // next check turns into a warning.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Warningf("attribution: {} is not a JSON object; no event is reported", settings.string());
        return;
    }
    appToken = TextOr(root, "appToken");
    if (const auto source = root.find("attribution"); source != root.end() && source->is_object()) {
        attribution = AttributionInfo{TextOr(*source, "network"), TextOr(*source, "campaign"), TextOr(*source, "creative")};
    }
    const auto tokens = root.find("eventTokens");
    if (tokens == root.end() || !tokens->is_object()) {
        Log::Warningf("attribution: {}: \"eventTokens\" must be an object of names and tokens", settings.string());
        return;
    }
    for (const auto& [name, token] : tokens->items()) {
        // The type test must come first, since get_ref throws on a value that is not a string. A
        // bad token drops only its own entry.
        if (!token.is_string() || !IsEventToken(token.get_ref<const std::string&>())) {
            Log::Warningf("attribution: {}: the token of \"eventTokens.{}\" must be 6 of a-z and 0-9", settings.string(),
                          name);
            continue;
        }
        eventTokens[name] = token.get<std::string>();
    }
}

void LocalAttribution::Start(const AttributionStartOptions& options) {
    if (!TrackingConsent::AnalyticsAllowed()) {
        return;
    }
    kChannel.Send("start", {{"environment", options.production ? "production" : "sandbox"},
                            {"app_token_configured", IsAppToken(appToken) ? "true" : "false"},
                            {"preinstall_tracking", options.preinstallTracking ? "true" : "false"}});
}

bool LocalAttribution::TrackEvent(std::string_view eventName) {
    // Consent is tested before the lookup, so a withheld event is neither counted nor warned
    // about.
    if (!TrackingConsent::AnalyticsAllowed()) {
        return false;
    }
    if (eventTokens.find(eventName) == eventTokens.end()) {
        Log::Warningf("attribution: no token is configured for the event \"{}\"; not reported", eventName);
        return false;
    }
    ++tracked;
    kChannel.Send(eventName);
    if (!eventFile.empty()) {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc{};
        gmtime_r(&now, &utc);
        const std::string time = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                                             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        // The stream lives only for this statement, so the line is written out and the file closed
        // before the method returns.
        std::ofstream(eventFile, std::ios::app)
            << nlohmann::json{{"time", time}, {"event", std::string(eventName)}}.dump() << '\n';
    }
    return true;
}

}  // namespace bw
