/*
 * Suspends C++20 coroutines at their waits and resumes them from a per-frame Tick. Each co_await
 * of a wait stores what is awaited, and the innermost coroutine to resume, in the root promise, so
 * the runner looks at one place per chain however deep the nesting. Awaited children start and
 * return to their caller by handing over coroutine handles, without going through the runner.
 * Stopping sets a flag; frames are freed later, when no routine, Tick or earlier freeing is under
 * way, because a frame must not be destroyed while its own code is on the stack.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace bw {

namespace {

// An exception_ptr gives no direct access to its exception, so it is rethrown here to get at the
// message. The pointer must not be null: std::rethrow_exception requires that.
std::string Describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

RoutineWaitAwaiter MakeWait(RoutineWaitKind kind, float seconds = 0.0f) {
    RoutineWaitAwaiter awaiter;
    awaiter.wait.kind = kind;
    awaiter.wait.seconds = seconds;
    return awaiter;
}

// Shared by both condition waits: wanted is true for WaitUntil and false for WaitWhile, and the
// wait ends when the condition returns that value.
RoutineWaitAwaiter MakeCondition(std::function<bool()> condition, bool wanted) {
    RoutineWaitAwaiter awaiter;
    awaiter.wait.kind = RoutineWaitKind::Condition;
    awaiter.wait.condition = std::move(condition);
    awaiter.wait.conditionWanted = wanted;
    return awaiter;
}

}  // namespace

// ---- waits ----

RoutineWaitAwaiter WaitSeconds(float gameSeconds) {
    return MakeWait(RoutineWaitKind::GameSeconds, gameSeconds);
}

RoutineWaitAwaiter WaitSecondsRealtime(float unscaledSeconds) {
    return MakeWait(RoutineWaitKind::RealtimeSeconds, unscaledSeconds);
}

RoutineWaitAwaiter NextFrame() {
    return MakeWait(RoutineWaitKind::NextFrame);
}

RoutineWaitAwaiter NextFixedStep() {
    return MakeWait(RoutineWaitKind::FixedStep);
}

RoutineWaitAwaiter WaitUntil(std::function<bool()> condition) {
    return MakeCondition(std::move(condition), true);
}

RoutineWaitAwaiter WaitWhile(std::function<bool()> condition) {
    return MakeCondition(std::move(condition), false);
}

// Time, frame and fixed-step waits suspend even when their length is 0, which is what pushes them
// to a later frame. A condition is tested here inside the routine itself, so an exception from
// this first test can be caught by the routine's body; later tests run in WaitIsOver, where it
// cannot.
bool RoutineWaitAwaiter::await_ready() {
    if (wait.kind != RoutineWaitKind::Condition) {
        return false;
    }
    // An empty std::function would throw when called, so it counts as a condition that already
    // holds.
    if (!wait.condition) {
        return true;
    }
    return wait.condition() == wait.conditionWanted;
}

void RoutineWaitAwaiter::await_suspend(Routine::Handle waiting) {
    // WaitIsOver compares this with the current frame so that the wait cannot end in the frame it
    // began in.
    wait.sinceFrame = Time::frameCount;
    if (wait.kind == RoutineWaitKind::GameSeconds) {
        wait.endTime = Time::timeAsDouble + static_cast<double>(wait.seconds);
    } else if (wait.kind == RoutineWaitKind::RealtimeSeconds) {
        wait.endTime = Time::unscaledTimeAsDouble + static_cast<double>(wait.seconds);
    }

    // The waiting coroutine may be a child several levels down. The wait and the handle to resume
    // go to the root, where the runner looks; with A awaiting B, a wait in B makes B the resume
    // point of A's entry.
    Routine::promise_type& root = *waiting.promise().root;
    root.wait = std::move(wait);
    root.resumePoint = waiting;
}

// ---- Routine ----

void Routine::promise_type::unhandled_exception() {
    failure = std::current_exception();
    // Equal pointers mean the child's exception passed through uncaught, so the child's origin is
    // kept. If A awaits B and B throws, A reports B; if A catches that and throws another
    // exception, the pointers differ and A reports itself.
    const bool fromChild = childFailure && childFailure == failure;
    failureOrigin = fromChild ? childFailureOrigin : name;
    childFailure = nullptr;
}

// Returning the caller's handle resumes it right away. A root has no continuation, so the no-op
// handle lets resume() return to the runner. The finished frame stays suspended at its end until
// its owner destroys it, which keeps its failure readable.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    std::coroutine_handle<> next = finished.promise().continuation;
    if (next) {
        return next;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle waiting) {
    parent = &waiting.promise();
    promise_type& started = child.handle.promise();
    started.continuation = waiting;
    // The root is passed down at each level, so a wait at any depth reaches it in one step.
    started.root = parent->root;
    return child.handle;
}

void Routine::ChildAwaiter::await_resume() {
    // An empty child was never started: await_ready skipped the suspension, parent is still null
    // and there is no promise to read.
    if (!child.handle) {
        return;
    }
    const promise_type& ended = child.handle.promise();
    if (ended.failure) {
        parent->childFailure = ended.failure;
        parent->childFailureOrigin = ended.failureOrigin;
        std::rethrow_exception(ended.failure);
    }
}

Routine::Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is freed before the new one is taken over; without the self check,
        // assigning a routine to itself would destroy its own frame.
        Destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    Destroy();
}

void Routine::Destroy() {
    if (handle) {
        // The handle is cleared before the frame goes, so destructors running in the frame find
        // this Routine already empty.
        std::exchange(handle, {}).destroy();
    }
}

Routine Routine::Named(std::string newName) && {
    if (handle) {
        handle.promise().name = std::move(newName);
    }
    return std::move(*this);
}

std::string_view Routine::Name() const {
    if (!handle) {
        return {};
    }
    return handle.promise().name;
}

// ---- RoutineRunner ----

RoutineRunner::~RoutineRunner() {
    if (running > 0 || ticking) {
        return;  // destroyed from inside one of its own routines: nothing can be freed safely
    }
    // A freed frame may start new routines from its destructors; those go too.
    while (!entries.empty()) {
        // Marking again on each pass catches routines that the previous round's destructors
        // started.
        for (auto& entry : entries) {
            entry->stopped = true;
        }
        FreeStopped();
    }
}

RoutineHandle RoutineRunner::Start(Routine routine, const void* owner) {
    if (!routine) {
        return {};
    }

    auto owned = std::make_unique<Entry>();
    owned->id = nextId++;
    owned->owner = owner;
    owned->routine = std::move(routine);

    // The entry is held by pointer, so this reference survives a nested Start that makes the
    // vector reallocate.
    Entry& entry = *owned;
    Routine::promise_type& root = entry.routine.handle.promise();
    root.root = &root;
    root.resumePoint = entry.routine.handle;
    entries.push_back(std::move(owned));

    // The id is copied out first, because a routine that ends in its first run may have its entry
    // freed two lines below. The caller then gets a handle for which IsRunning is false.
    const RoutineHandle handle{entry.id};
    Resume(entry);
    FreeStoppedWhenIdle();
    return handle;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return;
    }
    entry->stopped = true;
    FreeStoppedWhenIdle();
}

void RoutineRunner::StopAllOwnedBy(const void* owner) {
    for (auto& entry : entries) {
        // A null owner matches the routines that were started without one.
        if (entry->owner == owner) {
            entry->stopped = true;
        }
    }
    FreeStoppedWhenIdle();
}

void RoutineRunner::Clear() {
    for (auto& entry : entries) {
        entry->stopped = true;
    }
    FreeStoppedWhenIdle();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* entry = Find(handle);
    return entry != nullptr && !entry->stopped;
}

size_t RoutineRunner::Count() const {
    // Stopped entries can linger in the list until they may be freed, so the size of the list
    // would be too high.
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                             [](const auto& entry) { return !entry->stopped; }));
}

void RoutineRunner::Tick() {
    if (ticking || running > 0) {
        Log::Warning("RoutineRunner::Tick called from inside a routine; ignored");
        return;
    }

    ticking = true;
    // Routines started during this Tick are appended beyond this count and wait for the next.
    const size_t count = entries.size();
    // Indexing stays valid while routines are started or stopped: new entries go to the end, and
    // nothing leaves the list while ticking is set.
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = *entries[i];
        // The flag is tested again after WaitIsOver, because the condition it calls may stop this
        // very routine.
        if (entry.stopped || !WaitIsOver(entry) || entry.stopped) {
            continue;
        }
        Resume(entry);
    }
    ticking = false;

    FreeStoppedWhenIdle();
}

RoutineRunner::Entry* RoutineRunner::Find(RoutineHandle handle) const {
    if (!handle) {
        return nullptr;
    }
    for (const auto& entry : entries) {
        if (entry->id == handle.id) {
            return entry.get();
        }
    }
    return nullptr;
}

void RoutineRunner::Resume(Entry& entry) {
    Routine::promise_type& root = entry.routine.handle.promise();
    // The handle is copied because the next wait overwrites resumePoint while the routine runs.
    // Clearing the old wait also releases its condition and whatever that captured.
    const Routine::Handle point = root.resumePoint;
    root.wait = RoutineWait{};

    // A counter, since a routine may call Start, which resumes another one inside this call.
    ++running;
    point.resume();
    --running;

    // This tests the root, not the coroutine just resumed: a child that ends passes control to its
    // caller within the same resume().
    if (entry.routine.handle.done()) {
        if (root.failure) {
            Fail(entry, root.failureOrigin, Describe(root.failure));
        }
        entry.stopped = true;
    }
}

bool RoutineRunner::WaitIsOver(Entry& entry) {
    Routine::promise_type& root = entry.routine.handle.promise();
    const RoutineWait& wait = root.wait;
    // A wait begun in frame 7 is first examined in frame 8.
    if (Time::frameCount <= wait.sinceFrame) {
        return false;
    }

    switch (wait.kind) {
        case RoutineWaitKind::None:
            return false;
        case RoutineWaitKind::NextFrame:
            return true;
        case RoutineWaitKind::GameSeconds:
            return Time::timeAsDouble >= wait.endTime;
        case RoutineWaitKind::RealtimeSeconds:
            return Time::unscaledTimeAsDouble >= wait.endTime;
        case RoutineWaitKind::FixedStep:
            return Time::FixedSteps() > 0;
        case RoutineWaitKind::Condition:
            break;
    }

    // The condition runs outside the coroutine, so its exceptions are caught here.
    try {
        return wait.condition() == wait.conditionWanted;
    } catch (const std::exception& e) {
        // The routine's body does not see this exception. The innermost routine is named as the
        // origin, and the whole chain is dropped.
        Fail(entry, root.resumePoint.promise().name, e.what());
    } catch (...) {
        Fail(entry, root.resumePoint.promise().name, "unknown exception");
    }
    entry.stopped = true;
    return false;
}

void RoutineRunner::Fail(Entry& entry, std::string_view origin, std::string_view what) const {
    const std::string_view name = entry.routine.Name();
    // The origin is added only when it tells more than the routine's own name.
    if (origin.empty() || origin == name) {
        Log::Errorf("Routine \"{}\" stopped by an exception: {}", name, what);
    } else {
        Log::Errorf("Routine \"{}\" stopped by an exception in \"{}\": {}", name, origin, what);
    }
}

void RoutineRunner::FreeStoppedWhenIdle() {
    if (running == 0 && !ticking && !freeing) {
        FreeStopped();
    }
}

void RoutineRunner::FreeStopped() {
    freeing = true;
    for (;;) {
        // The stable partition keeps the remaining routines in the order they were started, which
        // is the order Tick resumes them in.
        const auto firstStopped = std::stable_partition(
            entries.begin(), entries.end(), [](const auto& entry) { return !entry->stopped; });
        if (firstStopped == entries.end()) {
            break;
        }
        // Freeing a frame runs the destructors of its locals, which may start or stop
        // routines; the entries are out of the list by then.
        std::vector<std::unique_ptr<Entry>> stopped;
        std::move(firstStopped, entries.end(), std::back_inserter(stopped));
        entries.erase(firstStopped, entries.end());
        // Destructors run here with freeing set, so a Stop among them only marks its entry; the
        // next pass of the loop picks it up.
        stopped.clear();
    }
    freeing = false;
}

}  // namespace bw
