#pragma once
// Delayed calls: "call this in 0.2 seconds", by owner and name, so they can be asked about and
// cancelled by name. The frame loop calls Tick once per frame, after the routines.
//
// - Times are game seconds (they follow Time::timeScale). A call fires once, on the first Tick
//   whose game time is >= the time it was scheduled for (Time::timeAsDouble + delay, computed
//   once, in double). A delay of 0 fires in the next Tick, which may be the same frame.
// - Calls due in the same Tick fire in order of their scheduled time, then of scheduling.
// - A callback may schedule or cancel calls, its own included. Calls scheduled during Tick wait
//   for a later Tick, whatever their delay.
// - An exception escaping a callback is logged with the call's name and the call is dropped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class DelayedCalls {
public:
    DelayedCalls() = default;
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;
    ~DelayedCalls();

    // Calls fn once, delaySeconds of game time from now.
    void Invoke(const void* owner, std::string name, float delaySeconds, std::function<void()> fn);
    // Calls fn delaySeconds from now and then every intervalSeconds, until cancelled. It fires
    // at most once per Tick; periods missed by a long frame are skipped, keeping the cadence.
    // An interval of 0 or less fires on every Tick.
    void InvokeRepeating(const void* owner, std::string name, float delaySeconds, float intervalSeconds,
                         std::function<void()> fn);

    // Cancels every pending call with this owner and name.
    void Cancel(const void* owner, std::string_view name);
    void CancelAllOwnedBy(const void* owner);
    void Clear();

    bool IsPending(const void* owner, std::string_view name) const;
    // True when the owner has any pending call.
    bool IsPending(const void* owner) const;
    size_t Count() const;

    // Fires every call that has fallen due.
    void Tick();

private:
    struct Call {
        uint64_t order = 0;
        const void* owner = nullptr;
        std::string name;
        double dueTime = 0.0;
        double interval = 0.0;  // > 0 repeating with that period, < 0 repeating every Tick
        bool repeating = false;
        bool cancelled = false;
        std::function<void()> fn;
    };

    void Schedule(const void* owner, std::string name, float delaySeconds, bool repeating, float interval,
                  std::function<void()> fn);
    void Fire(Call& call);
    void RemoveCancelledWhenIdle();

    std::vector<std::unique_ptr<Call>> calls;
    std::vector<Call*> dueBuffer;  // reused by Tick
    uint64_t nextOrder = 1;
    bool ticking = false;
    bool removing = false;
};

}  // namespace bw
