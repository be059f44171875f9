#pragma once
// EventLogSummary: what an event log (event_log.h) holds, counted: events by name and by
// minute, the sessions, and the lines that are not events, each with its line number and why.
// It never throws on what it reads: any text is either an event or a bad line.
//
//     EventLogSummary summary;
//     summary.AddLine(R"({"time": "...", "session": "...", "game_time": 61.0, "name": "x", "parameters": {}})", 1);
//     summary.Print(std::cout);

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class EventLogSummary {
public:
    // Which clock the per-minute counts follow: minutes of play (the game clock of each
    // session, counted from its start) or minutes of the wall clock (UTC).
    enum class Clock { Game, Wall };

    struct BadLine {
        std::string file;
        int64_t number = 0;
        std::string reason;
    };

    explicit EventLogSummary(Clock clock = Clock::Game) : clock(clock) {}

    // One line of the named file; blank lines are skipped.
    void AddLine(std::string_view text, int64_t number, std::string_view file = "");
    // Every line of the file; false when it cannot be opened.
    bool AddFile(const std::string& path);

    // The report: totals, events by name (most first), events per minute.
    void Print(std::ostream& out) const;

    Clock clock;
    int64_t events = 0;
    std::map<std::string, int64_t> byName;      // parameters-only events under "(parameters) " + them;
                                                // an outside service's under "[channel] " + name
    std::map<std::string, int64_t> byChannel;   // events of each outside service's channel
    std::map<int64_t, int64_t> byGameMinute;    // minute of play -> events
    std::map<std::string, int64_t> byWallMinute;  // "2025-03-01T09:30" -> events
    std::set<std::string> sessions;
    std::vector<BadLine> badLines;

    // The largest game time taken (about 31,700 years): past it a line is bad.
    static constexpr double kLargestGameTime = 1e12;
};

}  // namespace bw
