/*
 * Delays queued actions until the analytics service has confirmed its dependencies. OnEnable
 * starts the check, the service's thread leaves its answer in the shared state, and Update picks
 * it up on a later frame and empties the queue. That state is held by shared pointers apart from
 * the component, so actions can be queued before a gate exists.
 */
#include "services/event_analytics_gate.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace bw {

std::shared_ptr<EventAnalyticsGate::Shared>& EventAnalyticsGate::State() {
    static std::shared_ptr<Shared> state = std::make_shared<Shared>();
    return state;
}

bool EventAnalyticsGate::EnqueueAction(std::function<void()> action, std::string* error) {
    if (!action) {
        if (error) *error = "the action to queue is empty";
        return false;
    }
    const std::shared_ptr<Shared> state = State();
    std::lock_guard guard(state->lock);
    state->actions.push_back(std::move(action));
    // Written under the lock, so it matches the queue's size; the release pairs with the acquire
    // in Update, which reads it without the lock.
    state->queued.store(state->actions.size(), std::memory_order_release);
    return true;
}

size_t EventAnalyticsGate::Pending() {
    const std::shared_ptr<Shared> state = State();
    std::lock_guard guard(state->lock);
    return state->actions.size();
}

void EventAnalyticsGate::Reset() {
    // A check still running answers into the old state, which it keeps alive itself.
    State() = std::make_shared<Shared>();
}

void EventAnalyticsGate::Awake() {
    if (!instance) {
        // The search may return another gate than this one; OnEnable then removes this one.
        instance = SceneManager::FindObjectOfType<EventAnalyticsGate>();
    }
}

void EventAnalyticsGate::OnEnable() {
    if (enabledOnce) {
        return;
    }
    enabledOnce = true;
    if (!instance || instance->IsDestroyed()) {
        instance = this;
    }
    if (instance != this) {
        // Leaves before the check is started, so a surplus gate does not ask the service.
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject()->Root());
    std::shared_ptr<Shared> state = State();
    // The callback captures the state and not the gate, which may be destroyed before the answer
    // comes.
    EventAnalytics::Current().CheckAndFixDependenciesAsync([state](EventAnalytics::Dependencies status) {
        // The service's thread: only the shared flags are touched here.
        state->answer.store(static_cast<int>(status));
        // Stored after the answer, so whoever sees this flag set also reads the right answer.
        state->answered.store(true);
    });
}

void EventAnalyticsGate::Update() {
    // Most frames queue nothing: those end here, without taking the lock.
    if (answerTaken && (!initialized || State()->queued.load(std::memory_order_acquire) == 0)) {
        return;
    }
    // This copy keeps the state alive if an action below calls Reset; the loop then finishes the
    // old queue.
    const std::shared_ptr<Shared> state = State();
    if (!answerTaken && state->answered.load()) {
        answerTaken = true;
        const auto status = static_cast<EventAnalytics::Dependencies>(state->answer.load());
        if (status == EventAnalytics::Dependencies::Available) {
            initialized = true;
        } else {
            // Logged once, as the answer is already marked as taken. The gate stays uninitialized
            // and the actions remain queued.
            Log::Errorf("event analytics: could not resolve all dependencies: {}", EventAnalytics::DependenciesName(status));
        }
    }
    if (!initialized) {
        return;
    }
    // Runs until the queue is empty, so an action queued by another action runs in the same frame.
    // The lock is not recursive: holding it during the action would block such an enqueue.
    while (true) {
        std::function<void()> action;
        {
            std::lock_guard guard(state->lock);
            if (state->actions.empty()) {
                break;
            }
            action = std::move(state->actions.front());
            state->actions.pop_front();
            state->queued.store(state->actions.size(), std::memory_order_release);
        }
        action();
        ++actionsRun;
    }
}

void EventAnalyticsGate::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace bw
