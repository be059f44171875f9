#pragma once
// EventAnalytics: the event-analytics service behind one small interface: log an event by
// name, with or without parameters, after the service has checked (and fixed) what it depends
// on. That check answers asynchronously, from the service's own thread; whoever asks hands
// the answer back to the main thread itself (the event-analytics gate does).
//
//     EventAnalytics::Current().CheckAndFixDependenciesAsync([](EventAnalytics::Dependencies d) { ... });
//     EventAnalytics::Current().LogEvent("ad_reward");
//
// The desktop's DesktopEventAnalytics writes its events to the event log under the channel
// "event_analytics"; its dependency check answers "available" from a thread of its own after
// checkSeconds (the SDK settings' "eventAnalyticsCheckSeconds").

#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "services/adapters/analytics_adapter.h"
#include "services/adapters/service_channel.h"

namespace bw {

class EventAnalytics {
public:
    enum class Dependencies { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

    virtual ~EventAnalytics();

    // The service in use: the one set with SetCurrent, else the desktop's.
    static EventAnalytics& Current();
    static void SetCurrent(EventAnalytics* service);

    // Starts the check; `answer` is called once, on another thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(Dependencies)> answer) = 0;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;

    // "Available", "UnavailableDisabled", ...
    static const char* DependenciesName(Dependencies status);
};

class DesktopEventAnalytics : public EventAnalytics {
public:
    DesktopEventAnalytics() = default;
    ~DesktopEventAnalytics() override;

    float checkSeconds = 0.3f;
    Dependencies checkAnswer = Dependencies::Available;

    void CheckAndFixDependenciesAsync(std::function<void(Dependencies)> answer) override;
    void LogEvent(std::string_view name) override { channel.Send(name); }
    void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
        channel.Send(name, parameters);
    }
    // Waits for a check still running (the thread is joined).
    void WaitForCheck();

private:
    ServiceChannel channel{"event_analytics"};
    std::mutex threadLock;
    std::thread checker;
};

}  // namespace bw
