#pragma once
// Attribution: the install-attribution service behind one small interface. The game names the
// events it reports; which token each name stands for is the service's configuration, so no
// token appears in code or in the log.
//
//     Attribution::Current().TrackEvent("app_open");
//
// The desktop's LocalAttribution reads its tokens from attribution.json in the data directory
// (written from assets/attribution.json on the first run),
//
//     {"appToken": "<12 letters and digits>", "eventTokens": {"app_open": "<6 of a-z 0-9>"}}
//
// and appends every tracked event, by name, as one JSON line to attribution_events.jsonl there:
//
//     {"time": "2024-05-01T10:00:00Z", "event": "app_open"}
//
// Every tracked event and every start also goes to the event log under the channel
// "attribution" (by name; no token is written anywhere), unless the player's tracking consent
// withholds it: then nothing is reported. A phone build sets its SDK's adapter with SetCurrent.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// How the service is started when the app comes to the front.
struct AttributionStartOptions {
    bool production = true;          // the production environment, not the sandbox
    bool logSuppressed = true;       // the service's own log output off
    bool preinstallTracking = true;
};

// Where the install came from, as the service last heard it.
struct AttributionInfo {
    std::string network;
    std::string campaign;
    std::string creative;
};

class Attribution {
public:
    virtual ~Attribution();

    // The service the game reports to: the one set with SetCurrent, else the desktop's.
    static Attribution& Current();
    static void SetCurrent(Attribution* service);

    // Reports one event by its configured name; false when no token is configured for it
    // (nothing is reported then).
    virtual bool TrackEvent(std::string_view eventName) = 0;
    // Events reported so far in this run.
    virtual int TrackedCount() const = 0;
    // Starts the service with its configured app token (each time the app is resumed).
    virtual void Start(const AttributionStartOptions& options) { (void)options; }
    // The install's attribution; empty while the service knows none.
    virtual std::optional<AttributionInfo> CurrentAttribution() const { return std::nullopt; }
};

class LocalAttribution : public Attribution {
public:
    // Reads the configuration of dataDirectory (empty: the shipped defaults, and no event file).
    void Open(const std::filesystem::path& dataDirectory);
    bool IsOpen() const { return opened; }
    const std::filesystem::path& DataDirectory() const { return directory; }

    bool TrackEvent(std::string_view eventName) override;
    int TrackedCount() const override { return tracked; }
    // Notes the start on the event log's "attribution" channel (never the token itself).
    void Start(const AttributionStartOptions& options) override;
    // From "attribution": {"network": ..., "campaign": ..., "creative": ...} of the
    // configuration, when it has one (a desktop install is organic: it has none).
    std::optional<AttributionInfo> CurrentAttribution() const override { return attribution; }
    const std::filesystem::path& EventFile() const { return eventFile; }

    static bool IsEventToken(std::string_view text);  // 6 of a-z 0-9
    static bool IsAppToken(std::string_view text);    // 12 of a-z 0-9

private:
    std::map<std::string, std::string, std::less<>> eventTokens;
    std::string appToken;
    std::optional<AttributionInfo> attribution;
    std::filesystem::path directory;
    std::filesystem::path eventFile;
    int tracked = 0;
    bool opened = false;
};

}  // namespace bw
