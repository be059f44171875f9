#pragma once
// ServiceChannel: how the desktop adapters of the outside services do their local job: each
// event a service is given becomes a line of the event log (event_log.h) under the service's
// own channel name, so the log shows what every service was told, in order. Nothing is written
// while the player's tracking consent does not allow it (tracking_consent.h), so a refusal
// reaches every service at once.
//
//     ServiceChannel channel("app_metrics");
//     channel.Send("adjust_info", {{"adjust_network", "empty"}});

#include <string>
#include <string_view>

#include "services/adapters/analytics_adapter.h"

namespace bw {

class ServiceChannel {
public:
    explicit ServiceChannel(std::string channelName) : name(std::move(channelName)) {}

    // Writes the event; false when consent withholds it or no event log runs.
    bool Send(std::string_view eventName, const AnalyticsParameters& parameters = {}) const;

    const std::string& Name() const { return name; }

private:
    std::string name;
};

}  // namespace bw
