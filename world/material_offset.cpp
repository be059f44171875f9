/*
 * Scrolls one material's texture by adding speed over time to a stored offset; Update does nothing
 * unless Start found a MeshRenderer and matIndex is within its materials.
 */
#include "world/material_offset.h"

#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/render/render_components.h"

namespace bw {

namespace {

// x - floor(x), kept below 1 (a tiny negative x would round up to 1).
float Wrap(float x) {
    // Negative values wrap upward: -0.25 has floor -1 and gives 0.75, while 1.25 gives 0.25.
    const float wrapped = x - std::floor(x);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

}  // namespace

void MaterialOffset::Reflect(FieldVisitor& visitor) {
    visitor.Field("speed", speed);
    visitor.Field("speedParam", speedParam);
    visitor.Field("animationActive", animationActive);
    visitor.Field("matIndex", matIndex);
    visitor.Field("offset", offset);
}

void MaterialOffset::Start() { myRenderer = GetComponent<MeshRenderer>(); }

void MaterialOffset::Update() {
    if (!myRenderer || !animationActive || matIndex < 0 || matIndex >= myRenderer->MaterialCount()) {
        return;
    }
    offset += speed * speedParam * Time::deltaTime;
    // Wrapping keeps the offset small, so float precision does not fade over long runs.
    offset = glm::vec2(Wrap(offset.x), Wrap(offset.y));
    myRenderer->SetTextureOffset(matIndex, offset);
}

}  // namespace bw
