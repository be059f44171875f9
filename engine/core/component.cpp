/*
 * Drives a component through its lifecycle and passes its routines and delayed calls on to shared
 * services. Activation, SetEnabled and removal all end in GoLive or GoDormant, which keep the live
 * flag in step with the enable hooks and the scene's update list. Hooks can call back into these
 * methods, so flags change before a hook runs and are tested again where more steps follow it.
 */
#include "engine/core/component.h"

#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace bw {

// Made on first use and handed out by reference, so a caller can swap the pointers. The methods
// here look them up on each call, so a swap takes effect at once.
ComponentServices& CurrentComponentServices() {
    static ComponentServices services;
    return services;
}

Component::~Component() = default;

void Component::SetEnabled(bool enable) {
    if (enable == enabledSelf) {
        return;
    }
    enabledSelf = enable;
    // The switch is stored even without an owner; OnObjectActivated reads it later.
    if (!owner || destroyPending) {
        return;
    }
    if (enable) {
        // Before Awake has run, nothing more happens here: OnObjectActivated goes live after Awake
        // if the switch is still on.
        if (hasAwoken && !live && owner->activeInHierarchy()) {
            GoLive();
        }
    } else if (live) {
        GoDormant();
    }
}

void Component::OnObjectActivated() {
    if (destroyPending) {
        return;
    }
    if (!hasAwoken) {
        // Set ahead of the hook, so that a nested activation does not run Awake a second time.
        hasAwoken = true;
        Awake();
    }
    // Awake may have switched this component or its object off.
    if (enabledSelf && !live && !destroyPending && owner->activeInHierarchy()) {
        GoLive();
    }
}

void Component::OnObjectDeactivated() {
    if (live) {
        GoDormant();
    }
    RoutineRunner* routines = CurrentComponentServices().routines;
    // Not tied to live, because a disabled component on an active object can own routines too.
    // Delayed calls are left alone.
    if (hasAwoken && routines) {
        routines->StopAllOwnedBy(this);
    }
}

void Component::GoLive() {
    // Set before OnEnable so that a SetEnabled(false) inside the hook finds a live component and
    // takes it down properly.
    live = true;
    OnEnable();
    // OnEnable may have switched it off again (and back on, which joined already).
    if (!live) {
        return;
    }
    if (updates) {
        SceneManager::JoinUpdates(this);
    }
    // A component switched off before its Start ran asks for it again the next time it goes live.
    if (!started) {
        SceneManager::QueueStart(this);
    }
}

void Component::GoDormant() {
    // Cleared first, so a nested call from OnDisable cannot run the hook twice. This may also run
    // before the component has joined the updates, when OnEnable switches it off.
    live = false;
    SceneManager::LeaveUpdates(this);
    OnDisable();
}

void Component::RunDisableForRemoval() {
    if (live) {
        GoDormant();
    }
}

void Component::RunDestroyForRemoval() {
    if (destroyHookRan) {
        return;
    }
    // Marked before the hook, so re-entering from OnDestroy returns at once.
    destroyHookRan = true;
    if (hasAwoken) {
        OnDestroy();
    }
    // Comes after OnDestroy to catch work the hook itself scheduled, and runs even for components
    // that never awoke. Anything left behind would keep a pointer to a component that is going
    // away.
    ComponentServices& services = CurrentComponentServices();
    if (services.routines) {
        services.routines->StopAllOwnedBy(this);
    }
    if (services.delayed) {
        services.delayed->CancelAllOwnedBy(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

namespace {

// Used where work is started, so a missing runner gets logged. The stop and cancel methods test
// the pointer themselves and stay quiet, as there is nothing to stop.
RoutineRunner* Routines(const Component& component, const char* operation) {
    RoutineRunner* routines = CurrentComponentServices().routines;
    if (!routines) {
        Log::Errorf("{} on \"{}\": no routine runner is set", operation, component.TypeName());
    }
    return routines;
}

DelayedCalls* Delayed(const Component& component, const char* operation) {
    DelayedCalls* delayed = CurrentComponentServices().delayed;
    if (!delayed) {
        Log::Errorf("{} on \"{}\": no delayed calls are set", operation, component.TypeName());
    }
    return delayed;
}

}  // namespace

RoutineHandle Component::StartRoutine(Routine routine) {
    // The object must be active, but the component's own enabled switch is not consulted. A
    // refused routine gives back a default handle.
    if (!owner || !owner->activeInHierarchy() || destroyPending) {
        Log::Warningf("routine \"{}\" not started: \"{}\" on \"{}\" is not active", routine.Name(), TypeName(),
                      owner ? owner->Path() : std::string("(no object)"));
        return RoutineHandle{};
    }
    RoutineRunner* routines = Routines(*this, "StartRoutine");
    return routines ? routines->Start(std::move(routine), this) : RoutineHandle{};
}

void Component::StopRoutine(RoutineHandle handle) {
    if (RoutineRunner* routines = CurrentComponentServices().routines) {
        routines->Stop(handle);
    }
}

void Component::StopAllRoutines() {
    if (RoutineRunner* routines = CurrentComponentServices().routines) {
        routines->StopAllOwnedBy(this);
    }
}

// Unlike StartRoutine, this works on an inactive object as well.
void Component::Invoke(std::string name, float delaySeconds, std::function<void()> call) {
    if (DelayedCalls* delayed = Delayed(*this, "Invoke")) {
        delayed->Invoke(this, std::move(name), delaySeconds, std::move(call));
    }
}

void Component::InvokeRepeating(std::string name, float delaySeconds, float intervalSeconds,
                                std::function<void()> call) {
    if (DelayedCalls* delayed = Delayed(*this, "InvokeRepeating")) {
        delayed->InvokeRepeating(this, std::move(name), delaySeconds, intervalSeconds, std::move(call));
    }
}

void Component::CancelInvoke(std::string_view name) {
    if (DelayedCalls* delayed = CurrentComponentServices().delayed) {
        delayed->Cancel(this, name);
    }
}

void Component::CancelAllInvokes() {
    if (DelayedCalls* delayed = CurrentComponentServices().delayed) {
        delayed->CancelAllOwnedBy(this);
    }
}

bool Component::IsInvoking(std::string_view name) const {
    DelayedCalls* delayed = CurrentComponentServices().delayed;
    return delayed && delayed->IsPending(this, name);
}

}  // namespace bw
