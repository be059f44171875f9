#pragma once
// TemplateCopy: at creation, places a copy of one of its scene's templates under its own
// object. Scene data kept once in a shared template file (the economy of every bridge, in
// scenes/templates/economy.json) thus becomes part of every scene that includes the file.
// Put it on an early root object so the copy exists before the other objects start.

#include <string>

#include "engine/core/component.h"

namespace bw {

class TemplateCopy : public Component {
public:
    // ---- set by the scene ----
    std::string templateName;

    // ---- kept ----
    GameObject* copy = nullptr;  // null when the scene has no such template

    // ---- lifecycle ----
    const char* TypeName() const override { return "TemplateCopy"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
};

}  // namespace bw
