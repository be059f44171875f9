#pragma once
// AppMetrics: the app-metrics service behind one small interface: events by name with a
// parameter set, a user profile of named custom numbers, and the send of what it buffered.
//
//     AppMetrics::Current().ReportEvent("adjust_info", {{"adjust_network", "empty"}});
//     AppMetrics::Current().ReportUserProfile({{"PlayTime", 6}});
//     AppMetrics::Current().SendEventsBuffer();
//
// The desktop's buffers events and profiles and writes them to the event log under the channel
// "app_metrics" when the buffer is sent (and at the latest when it holds bufferLimit entries).

#include <string>
#include <utility>
#include <vector>

#include "services/adapters/analytics_adapter.h"
#include "services/adapters/service_channel.h"

namespace bw {

// Named custom numbers of a user profile, in order.
using AppMetricsProfile = std::vector<std::pair<std::string, int>>;

class AppMetrics {
public:
    virtual ~AppMetrics();

    static AppMetrics& Current();
    static void SetCurrent(AppMetrics* service);

    virtual void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
    virtual void ReportUserProfile(const AppMetricsProfile& profile) = 0;
    virtual void SendEventsBuffer() = 0;
};

class DesktopAppMetrics : public AppMetrics {
public:
    int bufferLimit = 32;

    void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    void ReportUserProfile(const AppMetricsProfile& profile) override;
    void SendEventsBuffer() override;
    size_t Buffered() const { return buffer.size(); }

private:
    struct Entry {
        std::string name;
        AnalyticsParameters parameters;
    };
    ServiceChannel channel{"app_metrics"};
    std::vector<Entry> buffer;
};

}  // namespace bw
