/*
 * Passes events to the running event log under the channel's name, asking for consent at each
 * send, so a change applies from the next event.
 */
#include "services/adapters/service_channel.h"

#include "services/adapters/event_log.h"
#include "services/tracking_consent.h"

namespace bw {

bool ServiceChannel::Send(std::string_view eventName, const AnalyticsParameters& parameters) const {
    if (!TrackingConsent::AnalyticsAllowed()) {
        return false;
    }
    EventLog* log = EventLog::instance;
    if (!log) {
        return false;
    }
    log->SendOnChannel(name, eventName, parameters);
    return true;
}

}  // namespace bw
