#pragma once
// A component: one piece of behaviour on a GameObject. The engine calls its lifecycle hooks:
//
//   Awake        once, when its object is first active in the hierarchy (even if disabled)
//   OnEnable     each time it becomes enabled on an active object (right after Awake the first time)
//   Start        once, before its first Update (at the start of the next frame's update walk)
//   Update       once per frame while enabled on an active object
//   OnDisable    each time it stops being enabled-and-active (and before OnDestroy)
//   OnDestroy    once, at the frame's removal step, for components that ran Awake
//   OnApplicationPause(paused), OnApplicationQuit   broadcast to components of active objects
//
// A component type names itself (TypeName, the name scene files use) and lists the fields the
// scene sets in Reflect; the same function serves the scene loader, template copies and the
// debug inspector. Components are made by GameObject::AddComponent or by the registry.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/routine.h"

namespace bw {

class Component;
class FieldVisitor;
class GameObject;

// Makes a component of type T; the registry and template copies make components through this.
template <class T>
Component* NewComponent();

// dynamic_cast<T*> of a component, the answer remembered for each dynamic type. Lookups by
// type (GetComponent and its kin) run in per-frame code, where the standard cast, a walk over
// the type's bases comparing their names, costs more than the work around it. A T that is not
// reached from Component through ordinary (non-virtual) inheritance takes the standard cast.
template <class T>
T* ComponentCast(Component* component);
template <class T>
const T* ComponentCast(const Component* component);

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner; }

    // The component's own switch. Turning it off calls OnDisable when it was running.
    bool enabled() const { return enabledSelf; }
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable: enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return live; }
    // True once Destroy has marked it (or its object); it is removed at the frame's removal step.
    bool IsDestroyed() const { return destroyPending; }

    // Shorthand for gameObject()->GetComponent<T>().
    template <class T>
    T* GetComponent() const;

    // The registry name of this type ("MeshRenderer"), used by scene files.
    virtual const char* TypeName() const = 0;
    // Lists the fields the scene sets, in a stable order.
    virtual void Reflect(FieldVisitor& visitor) { (void)visitor; }
    // Template copies: takes the fields Reflect lists from original (a component of the same
    // type) by plain assignment, with exactly the values a copy through Reflect would give,
    // and returns true; false (the default) makes the copy go through Reflect. Only for types
    // without references, copied often.
    virtual bool CopyFieldsFrom(const Component& original) {
        (void)original;
        return false;
    }

    // Routines and delayed calls owned by this component. They stop when it is destroyed;
    // routines also stop when its object is deactivated. Invokes keep running while inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    void Invoke(std::string name, float delaySeconds, std::function<void()> call);
    void InvokeRepeating(std::string name, float delaySeconds, float intervalSeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view name) const;

    // Lifecycle hooks, all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

    // Makes a fresh component of the same type (template copies).
    Component* NewOfSameType() const { return factory(); }
    // True when the type overrides Update, i.e. it takes part in the per-frame walk.
    bool overridesUpdate() const { return updates; }
    bool awoken() const { return hasAwoken; }

private:
    friend class GameObject;
    friend class SceneManager;
    template <class T>
    friend Component* NewComponent();

    // Called by its object when the object becomes active / inactive in the hierarchy.
    void OnObjectActivated();
    void OnObjectDeactivated();
    void GoLive();
    void GoDormant();
    // The removal step: OnDisable when running, OnDestroy when awake; stops owned work.
    void RunDisableForRemoval();
    void RunDestroyForRemoval();

    GameObject* owner = nullptr;
    Component* (*factory)() = nullptr;
    int updateSlot = -1;           // index in the per-frame update list, -1 when not in it
    bool updates = false;          // the type overrides Update
    bool enabledSelf = true;
    bool hasAwoken = false;
    bool started = false;
    bool live = false;             // between OnEnable and OnDisable
    bool startQueued = false;
    bool destroyPending = false;
    bool destroyHookRan = false;
    bool hasDelayedDestroy = false;
    bool inRemovalList = false;
};

// True when T (or a base between T and Component) overrides Update.
template <class T>
constexpr bool OverridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}

// Whether the component is a T, from a table of the dynamic types seen so far, found by the
// type's address. The table goes by typeid, the dynamic type the standard cast itself goes by
// (a component being destroyed is only its base by then), not by the type it was made as.
template <class T>
bool IsComponentOfType(const Component& component) {
    struct Known {
        const std::type_info* type;
        bool matches;
    };
    constexpr int kSlotBits = 7;
    constexpr size_t kSlots = size_t{1} << kSlotBits;  // more dynamic types than the game has
    static thread_local Known known[kSlots];

    const std::type_info* type = &typeid(component);
    const uint64_t address = reinterpret_cast<uintptr_t>(type);
    size_t slot = static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    for (size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
        if (known[slot].type == type) {
            return known[slot].matches;
        }
        if (!known[slot].type) {
            const bool matches = dynamic_cast<const T*>(&component) != nullptr;
            known[slot] = Known{type, matches};
            return matches;
        }
    }
    return dynamic_cast<const T*>(&component) != nullptr;
}

template <class T>
T* ComponentCast(Component* component) {
    if constexpr (requires { static_cast<T*>(component); }) {
        return component && IsComponentOfType<T>(*component) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

template <class T>
const T* ComponentCast(const Component* component) {
    if constexpr (requires { static_cast<const T*>(component); }) {
        return component && IsComponentOfType<T>(*component) ? static_cast<const T*>(component) : nullptr;
    } else {
        return dynamic_cast<const T*>(component);
    }
}

template <class T>
Component* NewComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from bw::Component");
    // Set through the base: a field of T with the same name must not take the value.
    Component* component = new T();
    component->factory = &NewComponent<T>;
    component->updates = OverridesUpdate<T>();
    return component;
}

}  // namespace bw

// Component::GetComponent needs the whole GameObject.
#include "engine/core/game_object.h"
