#pragma once
// EventAnalyticsGate: holds back the event-analytics calls that must wait until the service
// has checked its dependencies. Anyone may queue an action, from any thread, at any time; once
// the service has answered that its dependencies are available, the gate runs the queued
// actions on the main thread, oldest first, during its per-frame step. The queue is locked for
// every enqueue and dequeue; an action runs outside the lock (so it may queue more). Nothing
// is dropped: actions wait for as long as the service is not ready.
//
//     std::string error;
//     EventAnalyticsGate::EnqueueAction([] { EventAnalytics::Current().LogEvent("adjust_info"); }, &error);
//
// One gate lives on the SDK's persistent object; a second one removes its own object.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "services/adapters/event_analytics.h"

namespace bw {

class EventAnalyticsGate : public Component {
public:
    // ---- kept ----
    bool initialized = false;  // the service said its dependencies are available
    int actionsRun = 0;

    static inline EventAnalyticsGate* instance = nullptr;

    // ---- called by anyone ----
    // Queues an action for the main thread; false (and why) when it cannot be queued.
    static bool EnqueueAction(std::function<void()> action, std::string* error = nullptr);
    // Actions waiting.
    static size_t Pending();
    // Forgets the queue and the answer (a new run in the same process: tests).
    static void Reset();

    // ---- lifecycle ----
    const char* TypeName() const override { return "EventAnalyticsGate"; }
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Shared with the service's thread, which may answer after this gate is gone.
    struct Shared {
        std::mutex lock;
        std::deque<std::function<void()>> actions;
        std::atomic<size_t> queued{0};  // actions.size(), readable without the lock
        std::atomic<bool> answered{false};
        std::atomic<int> answer{0};
    };
    static std::shared_ptr<Shared>& State();
    bool enabledOnce = false;
    bool answerTaken = false;
};

}  // namespace bw
