/*
 * Keeps one name-to-operation table for the whole process and runs its entries against a target
 * object. Registration stores a callable together with the argument kind it expects, so code that
 * reads bindings can look up that kind through Find before it builds a UiArgument. Invoke later
 * looks the name up again and hands the argument over as it is. Component operations come in
 * through the header's Register template, whose wrapper ends in ReportMissingComponent when the
 * target lacks the component.
 */
#include "engine/ui/ui_actions.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace bw {

namespace {

// Built on first use, so registering works at any point of start-up. The transparent comparator
// lets a string_view be looked up without building a std::string.
std::map<std::string, UiActions::Entry, std::less<>>& Registry() {
    static std::map<std::string, UiActions::Entry, std::less<>> entries;
    return entries;
}

}  // namespace

// Fills both numeric fields: Int(3) also reads as 3.0 through floatValue, while Float(3.0) leaves
// intValue at 0.
UiArgument UiArgument::Int(int value) {
    UiArgument argument;
    argument.kind = UiArgumentKind::Int;
    argument.intValue = value;
    argument.floatValue = static_cast<float>(value);
    return argument;
}

UiArgument UiArgument::Float(float value) {
    UiArgument argument;
    argument.kind = UiArgumentKind::Float;
    argument.floatValue = value;
    return argument;
}

UiArgument UiArgument::Bool(bool value) {
    UiArgument argument;
    argument.kind = UiArgumentKind::Bool;
    argument.boolValue = value;
    return argument;
}

UiArgument UiArgument::String(std::string value) {
    UiArgument argument;
    argument.kind = UiArgumentKind::String;
    argument.stringValue = std::move(value);
    return argument;
}

std::string_view UiArgumentKindName(UiArgumentKind kind) {
    switch (kind) {
        case UiArgumentKind::None: return "none";
        case UiArgumentKind::Int: return "int";
        case UiArgumentKind::Float: return "float";
        case UiArgumentKind::Bool: return "bool";
        case UiArgumentKind::String: return "string";
    }
    return "?";
}

void UiActions::RegisterForObject(std::string name, UiArgumentKind argument, Action action) {
    Entry entry{name, argument, std::move(action)};
    Registry()[std::move(name)] = std::move(entry);
}

// The pointer refers into the map: other registrations leave it valid, erasing this name does not.
const UiActions::Entry* UiActions::Find(std::string_view name) {
    auto found = Registry().find(name);
    return found != Registry().end() ? &found->second : nullptr;
}

std::vector<std::string> UiActions::Names() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Registry()) {
        names.push_back(name);
    }
    return names;
}

// The argument's kind is not compared with the entry's; a mismatched action would read a default
// field.
bool UiActions::Invoke(std::string_view name, GameObject& target, const UiArgument& argument) {
    const Entry* entry = Find(name);
    if (!entry) {
        Log::Errorf("interface action \"{}\" is not registered (object \"{}\")", name, target.Path());
        return false;
    }
    // Copied: the action may register or unregister names.
    const Action action = entry->action;
    action(target, argument);
    return true;
}

void UiActions::Unregister(std::string_view name) {
    auto found = Registry().find(name);
    if (found != Registry().end()) {
        Registry().erase(found);
    }
}

void UiActions::RegisterBuiltIns() {
    RegisterForObject("GameObject.SetActive", UiArgumentKind::Bool,
                      [](GameObject& target, const UiArgument& argument) { target.SetActive(argument.boolValue); });
    RegisterForObject("GameObject.Toggle", UiArgumentKind::None,
                      [](GameObject& target, const UiArgument&) { target.SetActive(!target.activeSelf()); });
}

void UiActions::ReportMissingComponent(const std::string& name, const GameObject& target) {
    // The component type is the text before the first dot; a name without one is used whole.
    const std::string type = name.substr(0, name.find('.'));
    Log::Errorf("interface action \"{}\": object \"{}\" has no {}", name, target.Path(), type);
}

}  // namespace bw
