#pragma once
// UiActions: the named operations that scene data can bind to interface events (a button's
// "onClick"). Game code registers its operations once, in the same function that registers
// its components (before any scene loads):
//
//   UiActions::Register<BridgeCanvasMain>("BridgeCanvasMain.TurnCoorespondingTab", UiArgumentKind::Int,
//       [](BridgeCanvasMain& canvas, const UiArgument& argument) { canvas.TurnCoorespondingTab(argument.intValue); });
//
// A component operation runs on the first component of that type on the binding's target
// object (an error in the log when there is none). Built in:
//   "GameObject.SetActive"  (bool)   shows or hides the target
//   "GameObject.Toggle"     (none)   flips the target's active flag
//
// Binding names are checked when the scene or template is read: an unknown name, or an
// argument of the wrong kind, is a scene error naming the file, object and field.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace bw {

enum class UiArgumentKind { None, Int, Float, Bool, String };

// The optional argument of a binding. Ints are also readable as floats.
struct UiArgument {
    UiArgumentKind kind = UiArgumentKind::None;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;

    static UiArgument None() { return {}; }
    static UiArgument Int(int value);
    static UiArgument Float(float value);
    static UiArgument Bool(bool value);
    static UiArgument String(std::string value);
};

// "none", "int", "float", "bool", "string".
std::string_view UiArgumentKindName(UiArgumentKind kind);

class UiActions {
public:
    using Action = std::function<void(GameObject& target, const UiArgument& argument)>;

    struct Entry {
        std::string name;
        UiArgumentKind argument = UiArgumentKind::None;
        Action action;
    };

    // An operation on the target object itself. Registering a name again replaces it.
    static void RegisterForObject(std::string name, UiArgumentKind argument, Action action);

    // An operation of component type T, run on the target's first T.
    template <class T, class F>
    static void Register(std::string name, UiArgumentKind argument, F call) {
        std::string label = name;
        RegisterForObject(std::move(name), argument,
                          [label, call](GameObject& target, const UiArgument& given) {
                              if (T* component = target.GetComponent<T>()) {
                                  call(*component, given);
                              } else {
                                  ReportMissingComponent(label, target);
                              }
                          });
    }

    static const Entry* Find(std::string_view name);
    static bool Has(std::string_view name) { return Find(name) != nullptr; }
    // Every registered name, sorted.
    static std::vector<std::string> Names();

    // Runs the named operation on target; false (and an error in the log) for an unknown name.
    static bool Invoke(std::string_view name, GameObject& target, const UiArgument& argument);

    // Forgets one name (tests). The built-ins come back with RegisterBuiltIns.
    static void Unregister(std::string_view name);
    static void RegisterBuiltIns();

private:
    static void ReportMissingComponent(const std::string& name, const GameObject& target);
};

}  // namespace bw
