#pragma once
// UiImage: a picture from the SpriteLibrary (or a plain colour) filling its UiRect.
//
//   imageType "Simple"   the sprite stretched over the rect (preserveAspect: fitted inside it)
//             "Sliced"   nine slices: the sprite's borders keep their size (× borderScale canvas
//                   units per sprite pixel), the middle stretches (rounded panels, buttons)
//             "Filled"   only fillAmount (0..1) of the picture: fillMethod "Horizontal" or
//                   "Vertical" from fillOrigin (0: left / bottom, 1: right / top), or
//                   "Radial360" around the centre from fillOrigin (0 bottom, 1 right, 2 top,
//                   3 left), clockwise or not (cooldown rings)
//
// The colour multiplies the sprite (sRGB with alpha; scene files take "#RRGGBB" too); canvas
// groups above multiply its alpha, a button using it as target graphic tints it while drawn.
// raycastTarget: whether it catches the pointer (hit tests and clicks).

#include <string>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace bw {

struct Sprite;

enum class UiImageType { Simple, Sliced, Filled };
enum class UiFillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public UiPart {
public:
    // ---- set by the scene ----
    std::string sprite;                 // a SpriteLibrary name; "" = plain colour
    glm::vec4 color{1.0f};
    UiImageType imageType = UiImageType::Simple;  // JSON "imageType" ("type" names the component)
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float borderScale = 1.0f;           // sliced: canvas units per sprite border pixel
    bool raycastTarget = true;

    // ---- operations ----
    void SetSprite(const std::string& name) { sprite = name; }
    void SetColor(const glm::vec4& value) { color = value; }
    void SetFillAmount(float amount);   // clamped to 0..1
    // The library's sprite of that name (cached lookup), or null for "" or an unknown name.
    const Sprite* ResolvedSprite() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiImage"; }
    void Reflect(FieldVisitor& visitor) override;

private:
    mutable std::string resolvedName;
    mutable const Sprite* resolved = nullptr;
    mutable bool resolvedOnce = false;
};

}  // namespace bw
