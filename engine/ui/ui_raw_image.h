#pragma once
// UiRawImage: shows a RenderTexture (a camera's image) over its UiRect — the particle layer
// is one, drawn over the scene and under the HUD.
//
// `texture` is set by code (the camera that draws into it); nothing is drawn while it is null
// or has no GL texture yet. uvRect (x, y, width, height in 0..1 of the texture, GL's
// bottom-left origin) picks the part shown. Render textures hold straight alpha (the default);
// premultipliedAlpha says the texture's colours are already multiplied by its alpha. A raw image does not catch the pointer unless
// raycastTarget is set (a full-screen layer must let taps through).

#include <memory>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/render_texture.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiRawImage : public UiPart {
public:
    // ---- set by code ----
    std::shared_ptr<RenderTexture> texture;

    // ---- set by the scene ----
    glm::vec4 color{1.0f};
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    bool premultipliedAlpha = false;
    bool raycastTarget = false;

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiRawImage"; }
    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace bw
