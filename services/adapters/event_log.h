#pragma once
// EventLog: the desktop's analytics adapter. Every event the analytics facade sends becomes one
// JSON line in events.jsonl in the data directory,
//
//     {"time": "2025-03-01T09:30:12.250Z", "session": "5f0c9a3e1b7d2c64", "game_time": 95.5,
//      "name": "Upgrades:Park Bridge:Red:Power", "parameters": {}}
//
// (wall-clock time in UTC, one random session id per run of the game, seconds of the game
// clock, the event's name, its parameters), rotated at a size limit (event_log_file.h). The last
// events are kept in memory and shown live in the debug console's "Analytics events" section.
// With no data directory (an in-memory store: tests, simulations) it keeps only those.
//
// The first EventLog of a run becomes the current adapter and survives scene changes; a later
// one (the next bridge scene's) removes itself. Whether the player lets events go out at all is
// the facade's business (the settings' analytics switch).

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "services/adapters/analytics_adapter.h"
#include "services/adapters/event_log_file.h"

namespace bw {

class EventLog : public Component, public AnalyticsAdapter {
public:
    // ---- set by the scene ----
    std::string fileName = "events.jsonl";  // in the data directory
    int maxKilobytes = 1024;                // the file rotates before it grows past this
    int keptFiles = 3;                      // events.1.jsonl .. events.<keptFiles>.jsonl
    int recentCount = 40;                   // events kept for the debug console

    // ---- kept ----
    std::string session;         // this run's id: 16 hexadecimal digits
    int64_t sentCount = 0;       // events received since the start
    std::deque<std::string> recent;  // the last lines, oldest first

    // The one live event log, or null.
    static inline EventLog* instance = nullptr;

    // ---- called by the analytics facade ----
    void Send(std::string_view name, const AnalyticsParameters& parameters) override;
    // The same for an outside service's adapter: its line carries "channel": channel (the
    // attribution, event-analytics, app-metrics, game-analytics and social adapters each have
    // their own), so one log shows what each service was told.
    void SendOnChannel(std::string_view channel, std::string_view name, const AnalyticsParameters& parameters);

    // Where the lines go; empty with no data directory.
    std::filesystem::path FilePath() const { return file.Path(); }
    // One event as its line (no newline).
    static std::string FormatLine(std::chrono::system_clock::time_point wallClock, std::string_view session,
                                  double gameSeconds, std::string_view name, const AnalyticsParameters& parameters,
                                  std::string_view channel = {});
    // 16 hexadecimal digits from the system's entropy (not the game's random source, so a
    // seeded run replays the same game).
    static std::string NewSessionId();

    static constexpr const char* kConsoleSection = "Analytics events";

    // ---- lifecycle ----
    const char* TypeName() const override { return "EventLog"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;

private:
    EventLogFile file;
};

}  // namespace bw
