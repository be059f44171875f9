/*
 * Chooses the app-metrics service in use and, for the desktop one, holds reports in memory until
 * they are sent to its channel together. Events and profiles share one buffer, so they leave in
 * the order they were reported.
 */
#include "services/adapters/app_metrics.h"

namespace bw {

namespace {

AppMetrics* currentService = nullptr;

}  // namespace

AppMetrics::~AppMetrics() {
    if (currentService == this) {
        currentService = nullptr;
    }
}

AppMetrics& AppMetrics::Current() {
    if (currentService) {
        return *currentService;
    }
    static DesktopAppMetrics desktop;
    return desktop;
}

void AppMetrics::SetCurrent(AppMetrics* service) { currentService = service; }

void DesktopAppMetrics::ReportEvent(std::string_view name, const AnalyticsParameters& parameters) {
    buffer.push_back({std::string(name), parameters});
    // The entry just added counts: at a limit of 32, the 32nd report empties the buffer.
    if (static_cast<int>(buffer.size()) >= bufferLimit) {
        SendEventsBuffer();
    }
}

void DesktopAppMetrics::ReportUserProfile(const AppMetricsProfile& profile) {
    AnalyticsParameters numbers;
    for (const auto& [name, value] : profile) {
        numbers.emplace_back(name, std::to_string(value));
    }
    ReportEvent("user_profile", numbers);
}

void DesktopAppMetrics::SendEventsBuffer() {
    for (const Entry& entry : buffer) {
        channel.Send(entry.name, entry.parameters);
    }
    buffer.clear();
}

}  // namespace bw
