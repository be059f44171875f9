#pragma once
// OpenEventScript: reports the app's opening to the attribution service once per run, by the
// event name whose token the service's configuration holds ("app_open"), and keeps its object
// across scene changes. Every bridge scene holds one; a copy in a later scene removes itself.

#include <string>

#include "engine/core/component.h"

namespace bw {

class OpenEventScript : public Component {
public:
    // ---- set by the scene ----
    std::string eventName = "app_open";

    // ---- kept ----
    bool reported = false;

    // The one that reported, or null.
    static inline OpenEventScript* instance = nullptr;

    // ---- lifecycle ----
    const char* TypeName() const override { return "OpenEventScript"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace bw
