/*
 * Keeps one map from type name to factory function for the whole program. Registration fills it
 * through Add, and Create looks a name up and calls the factory found there, leaving the new
 * component without an owner.
 */
#include "engine/core/component_registry.h"

#include <map>

#include "engine/core/log.h"

namespace bw {

namespace {

// Created on first use, so it exists whenever the first registration comes. The transparent
// comparison lets a string_view be looked up without building a string, and the map's order is
// what sorts TypeNames.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

void ComponentRegistry::Add(std::string_view typeName, Factory factory) {
    auto& factories = Factories();
    auto found = factories.find(typeName);
    if (found == factories.end()) {
        factories.emplace(std::string(typeName), factory);
        return;
    }
    // Registering the same class again brings the same function pointer, so it passes silently.
    if (found->second != factory) {
        Log::Warningf("component type \"{}\" registered again with another class; the new one is used", typeName);
        found->second = factory;
    }
}

Component* ComponentRegistry::Create(std::string_view typeName) {
    auto& factories = Factories();
    auto found = factories.find(typeName);
    return found == factories.end() ? nullptr : found->second();
}

bool ComponentRegistry::Has(std::string_view typeName) { return Factories().contains(typeName); }

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Factories()) {
        names.push_back(name);
    }
    return names;
}

void ComponentRegistry::Unregister(std::string_view typeName) {
    auto& factories = Factories();
    auto found = factories.find(typeName);
    if (found != factories.end()) {
        factories.erase(found);
    }
}

}  // namespace bw
