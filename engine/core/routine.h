#pragma once
// Routines: work that runs over several frames, written as straight-line C++20 coroutines.
//
//     Routine SpawnTeam(int count) {
//         for (int i = 0; i < count; ++i) {
//             co_await WaitSeconds(1.0f);
//             SpawnWorker();
//         }
//     }
//     runner.Start(SpawnTeam(3), this);
//
// Inside a routine:
//     co_await WaitSeconds(s);          game seconds (follows Time::timeScale)
//     co_await WaitSecondsRealtime(s);  unscaled seconds (ignores timeScale)
//     co_await NextFrame();             the next frame
//     co_await NextFixedStep();         the next frame in which a fixed step falls due;
//                                       Time::FixedSteps() then says how many
//     co_await WaitUntil(condition);    until condition() is true
//     co_await WaitWhile(condition);    until condition() is false
//     co_await OtherRoutine(...);       starts it and continues when it has ended
//     co_return;                        ends the routine
//
// When waits end:
// - No wait ends in the frame it began in: a routine resumes at the earliest in the next
//   frame's RoutineRunner::Tick (a frame is one Time::Advance). WaitSeconds(0) is NextFrame.
// - WaitSeconds(s) begun at game time t0 ends on the first frame whose game time is >= t0 + s.
//   The end time is computed once, in double, when the wait begins. Waiting 1 s from time 0
//   with 0.1 s frames resumes on frame 10.
// - WaitUntil / WaitWhile look at the condition at once (and do not wait at all when it already
//   holds), then once per frame in Tick.
// - A waited-for routine runs at once up to its first wait; when it ends, its caller
//   continues right away, in the same frame. An exception escaping it is rethrown in the
//   caller at the co_await.
//
// A Routine is a move-only owner of a coroutine frame; destroying it (or stopping it in the
// runner) frees the frame and, with it, every routine it is waiting for. A routine body only
// runs once it is given to RoutineRunner::Start (or awaited by another routine).
//
// Parameters are copied into the frame, so pass values and pointers. A reference parameter
// still refers to the caller's object, and a lambda's captures die with the lambda, before
// the routine resumes: write lambda routines without captures, taking what they need as
// parameters (`[](Worker* w) -> Routine { ... }(this)`).
//
// Log lines name a routine after its function (a lambda is "operator()"); Named("...")
// gives it another name: runner.Start(Confetti().Named("StartConfette"), this).

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class RoutineWaitKind { None, NextFrame, GameSeconds, RealtimeSeconds, FixedStep, Condition };

// What a suspended routine waits for.
struct RoutineWait {
    RoutineWaitKind kind = RoutineWaitKind::None;
    float seconds = 0.0f;            // timed waits: the length asked for
    int64_t sinceFrame = 0;          // Time::frameCount when the wait began
    double endTime = 0.0;            // timed waits: game or unscaled time at which it ends
    std::function<bool()> condition;
    bool conditionWanted = true;     // WaitUntil: resume when true; WaitWhile: when false
};

class Routine;
struct RoutineWaitAwaiter;

class Routine {
public:
    struct promise_type;
    struct ChildAwaiter;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // The default argument is evaluated inside the coroutine, so it names the routine's
        // own function; Named() replaces it. The tag keeps a routine's own parameters (say, a
        // single const char*) from being taken for the name.
        struct NameTag {};
        explicit promise_type(NameTag = {}, const char* function = __builtin_FUNCTION()) : name(function) {}

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const {}
        void unhandled_exception();

        // Only the waits below and other routines can be awaited inside a routine.
        RoutineWaitAwaiter await_transform(RoutineWaitAwaiter awaiter) const;
        ChildAwaiter await_transform(Routine&& child) const;

        std::string name;
        promise_type* root = this;             // the routine the runner holds
        std::coroutine_handle<> continuation;  // the routine waiting for this one to end

        // Kept in the root only: the innermost routine of the chain and what it waits for.
        Handle resumePoint;
        RoutineWait wait;

        std::exception_ptr failure;
        std::string failureOrigin;             // name of the routine the exception came from
        std::exception_ptr childFailure;       // last exception rethrown from a waited-for routine
        std::string childFailureOrigin;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Replaces the name used in log lines (by default the routine function's name).
    Routine Named(std::string name) &&;
    std::string_view Name() const;

    explicit operator bool() const { return static_cast<bool>(handle); }
    bool Done() const { return handle && handle.done(); }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Destroy();

    Handle handle;

    friend class RoutineRunner;
};

// What `co_await child` becomes: starts the child and continues when it has ended.
struct Routine::ChildAwaiter {
    Routine child;
    promise_type* parent = nullptr;

    bool await_ready() const noexcept { return !child.handle; }
    std::coroutine_handle<> await_suspend(Handle waiting);
    void await_resume();
};

// What every wait becomes; made by the functions below.
struct RoutineWaitAwaiter {
    RoutineWait wait;

    bool await_ready();
    void await_suspend(Routine::Handle waiting);
    void await_resume() const {}
};

inline RoutineWaitAwaiter Routine::promise_type::await_transform(RoutineWaitAwaiter awaiter) const {
    return awaiter;
}

inline Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) const {
    return ChildAwaiter{std::move(child)};
}

RoutineWaitAwaiter WaitSeconds(float gameSeconds);
RoutineWaitAwaiter WaitSecondsRealtime(float unscaledSeconds);
RoutineWaitAwaiter NextFrame();
RoutineWaitAwaiter NextFixedStep();
RoutineWaitAwaiter WaitUntil(std::function<bool()> condition);
RoutineWaitAwaiter WaitWhile(std::function<bool()> condition);

struct RoutineHandle {
    uint64_t id = 0;  // 0: no routine

    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Runs routines frame by frame. The frame loop calls Tick once per frame, after the component
// updates. Routines resume in the order they were started.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Runs the routine at once up to its first wait, then keeps it until it ends. The owner is
    // only a tag for StopAllOwnedBy. An empty routine gives an empty handle.
    RoutineHandle Start(Routine routine, const void* owner = nullptr);

    // Stopping frees the routine's frame (and those of the routines it waits for) and it is
    // never resumed again. Safe from inside routines, conditions and Tick. A routine that is
    // running when it is stopped (it stopped itself, or something it called did) runs on to
    // its next wait or its end, and is freed then.
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const void* owner);
    void Clear();

    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    // Resumes every routine whose wait is over, each at most once. Routines started during
    // Tick have run in Start and are not resumed again in this Tick. An exception escaping a
    // routine is logged with the routine's name and the routine is dropped.
    void Tick();

private:
    struct Entry {
        uint64_t id = 0;
        const void* owner = nullptr;
        Routine routine;
        bool stopped = false;
    };

    Entry* Find(RoutineHandle handle) const;
    void Resume(Entry& entry);
    bool WaitIsOver(Entry& entry);
    void Fail(Entry& entry, std::string_view origin, std::string_view what) const;
    void FreeStoppedWhenIdle();
    void FreeStopped();

    std::vector<std::unique_ptr<Entry>> entries;
    uint64_t nextId = 1;
    int running = 0;        // nesting depth of routines being run by this runner
    bool ticking = false;
    bool freeing = false;
};

}  // namespace bw
