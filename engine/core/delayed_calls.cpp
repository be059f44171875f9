/*
 * Runs callbacks once Time::timeAsDouble reaches their due time. Schedule appends a call; Tick
 * gathers the due ones, sorts them and gives each to Fire, which settles the call's next state
 * before running it. Cancelling only marks a call, and RemoveCancelledWhenIdle erases the marked
 * ones when no tick or other removal is under way. Callbacks can therefore schedule and cancel
 * freely while a tick is running.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace bw {

DelayedCalls::~DelayedCalls() {
    // Destroying callbacks may run code that schedules more; those die with the rest.
    ticking = true;
    // Moving the list out leaves the member empty, so code run by a dying callback never touches
    // the list being destroyed. With ticking set, its cancels do not start a removal either.
    std::vector<std::unique_ptr<Call>> doomed = std::move(calls);
    doomed.clear();
}

void DelayedCalls::Invoke(const void* owner, std::string name, float delaySeconds, std::function<void()> fn) {
    Schedule(owner, std::move(name), delaySeconds, false, 0.0f, std::move(fn));
}

void DelayedCalls::InvokeRepeating(const void* owner, std::string name, float delaySeconds, float intervalSeconds,
                                   std::function<void()> fn) {
    Schedule(owner, std::move(name), delaySeconds, true, intervalSeconds, std::move(fn));
}

void DelayedCalls::Schedule(const void* owner, std::string name, float delaySeconds, bool repeating, float interval,
                            std::function<void()> fn) {
    // An empty function is dropped here, since calling it later would throw.
    if (!fn) {
        return;
    }
    auto call = std::make_unique<Call>();
    call->order = nextOrder++;
    call->owner = owner;
    call->name = std::move(name);
    // A zero or negative delay is due at the next Tick. A call scheduled from inside a callback
    // also waits for the next one, because the due list has been gathered by then.
    call->dueTime = Time::timeAsDouble + static_cast<double>(delaySeconds);
    call->repeating = repeating;
    // -1 stands for no usable interval; Fire then makes the call due again on every Tick.
    call->interval = interval > 0.0f ? static_cast<double>(interval) : -1.0;
    call->fn = std::move(fn);
    calls.push_back(std::move(call));
}

// Marks every call of this owner with this name. A callback may cancel itself: its function object
// stays alive until the tick is over.
void DelayedCalls::Cancel(const void* owner, std::string_view name) {
    for (auto& call : calls) {
        if (call->owner == owner && call->name == name) {
            call->cancelled = true;
        }
    }
    RemoveCancelledWhenIdle();
}

void DelayedCalls::CancelAllOwnedBy(const void* owner) {
    for (auto& call : calls) {
        if (call->owner == owner) {
            call->cancelled = true;
        }
    }
    RemoveCancelledWhenIdle();
}

void DelayedCalls::Clear() {
    for (auto& call : calls) {
        call->cancelled = true;
    }
    RemoveCancelledWhenIdle();
}

// Marked calls can still sit in the list during a tick, so they are skipped here and in Count.
bool DelayedCalls::IsPending(const void* owner, std::string_view name) const {
    return std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
        return !call->cancelled && call->owner == owner && call->name == name;
    });
}

bool DelayedCalls::IsPending(const void* owner) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const auto& call) { return !call->cancelled && call->owner == owner; });
}

size_t DelayedCalls::Count() const {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [](const auto& call) { return !call->cancelled; }));
}

void DelayedCalls::Tick() {
    // A nested tick would refill dueBuffer while the outer one is looping over it.
    if (ticking) {
        Log::Warning("DelayedCalls::Tick called from inside a delayed call; ignored");
        return;
    }

    const double now = Time::timeAsDouble;
    dueBuffer.clear();
    for (const auto& call : calls) {
        if (!call->cancelled && now >= call->dueTime) {
            dueBuffer.push_back(call.get());
        }
    }
    if (dueBuffer.empty()) {
        return;
    }
    // Earliest due time first; calls due at the same moment run in the order they were scheduled.
    std::sort(dueBuffer.begin(), dueBuffer.end(), [](const Call* a, const Call* b) {
        if (a->dueTime != b->dueTime) {
            return a->dueTime < b->dueTime;
        }
        return a->order < b->order;
    });

    // Calls are only marked during Tick and removed after it, so the pointers stay valid
    // while callbacks schedule and cancel.
    ticking = true;
    for (Call* call : dueBuffer) {
        // Tested again because a callback earlier in this tick may have cancelled it.
        if (!call->cancelled) {
            Fire(*call);
        }
    }
    ticking = false;

    RemoveCancelledWhenIdle();
}

void DelayedCalls::Fire(Call& call) {
    const double now = Time::timeAsDouble;
    if (!call.repeating) {
        // Marked before it runs, so inside its own callback a one-shot call no longer counts as
        // pending and can be scheduled afresh under the same name.
        call.cancelled = true;
    } else if (call.interval > 0.0) {
        // Skips missed periods but stays on the original rhythm: due at 10 with interval 2 and now
        // at 15 gives floor(2.5) + 1 = 3 periods, so it fires once and is next due at 16.
        const double periods = std::floor((now - call.dueTime) / call.interval) + 1.0;
        call.dueTime += periods * call.interval;
    } else {
        call.dueTime = now;
    }

    // An exception ends only this call. If it escaped, the remaining due calls would be lost and
    // ticking would stay set, making later ticks return early.
    try {
        call.fn();
    } catch (const std::exception& e) {
        Log::Errorf("Delayed call \"{}\" stopped by an exception: {}", call.name, e.what());
        call.cancelled = true;
    } catch (...) {
        Log::Errorf("Delayed call \"{}\" stopped by an exception: unknown exception", call.name);
        call.cancelled = true;
    }
}

void DelayedCalls::RemoveCancelledWhenIdle() {
    // Tick cleans up when it ends, and an outer removal picks up new marks on its next pass, so
    // returning here loses nothing.
    if (ticking || removing) {
        return;
    }
    removing = true;
    // Repeats until no marked call is left, since destroying one callback can cancel others.
    for (;;) {
        // The stable form keeps the remaining calls in the order they were scheduled.
        const auto firstCancelled = std::stable_partition(
            calls.begin(), calls.end(), [](const auto& call) { return !call->cancelled; });
        if (firstCancelled == calls.end()) {
            break;
        }
        // Destroying a callback may schedule or cancel calls; the list is whole again by then.
        std::vector<std::unique_ptr<Call>> removed;
        std::move(firstCancelled, calls.end(), std::back_inserter(removed));
        calls.erase(firstCancelled, calls.end());
        removed.clear();
    }
    removing = false;
}

}  // namespace bw
