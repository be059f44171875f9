#pragma once
// Component types by name: the names scene files use, each with a factory. Registration is
// explicit (self-registering statics are dropped when static libraries are linked), so each
// folder has one function that registers its components, for example
//
//   void RegisterConstructionComponents() {
//       ComponentRegistry::Register<BridgeSegmentManager>("BridgeSegmentManager");
//       ...
//   }
//
// Registering the same type twice under one name is harmless.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace bw {

class ComponentRegistry {
public:
    using Factory = Component* (*)();

    template <class T>
    static void Register(std::string_view typeName) {
        Add(typeName, &NewComponent<T>);
    }

    // A new, unattached component; null for an unknown type. The caller owns it.
    static Component* Create(std::string_view typeName);
    static bool Has(std::string_view typeName);
    // Every registered name, sorted.
    static std::vector<std::string> TypeNames();

    // Forgets one name (tests).
    static void Unregister(std::string_view typeName);

private:
    // A second, different factory under a taken name replaces the first and logs a warning.
    static void Add(std::string_view typeName, Factory factory);
};

}  // namespace bw
