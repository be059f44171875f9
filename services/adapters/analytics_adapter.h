#pragma once
// AnalyticsAdapter: where the game's analytics facade (services/analytics.h) hands the events
// it composes. One adapter is current at a time; with none, events go nowhere. The desktop's is
// the JSON-lines event log (services/adapters/event_log.h); a real analytics service's SDK would
// sit behind the same call.
//
//     AnalyticsAdapter::SetCurrent(&log);
//     if (AnalyticsAdapter* adapter = AnalyticsAdapter::Current()) adapter->Send("LevelUp:Level 2", {});
//     AnalyticsAdapter::SetCurrent(nullptr);

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

// Named parameters of one event, in the order they were given; values are text.
using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

class AnalyticsAdapter {
public:
    virtual ~AnalyticsAdapter() = default;

    // One event: its name (empty for a parameters-only event) and its parameters.
    virtual void Send(std::string_view name, const AnalyticsParameters& parameters) = 0;

    // The adapter in use, or null.
    static AnalyticsAdapter* Current() { return current; }
    static void SetCurrent(AnalyticsAdapter* adapter) { current = adapter; }

private:
    static inline AnalyticsAdapter* current = nullptr;
};

}  // namespace bw
