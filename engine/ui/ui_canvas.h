#pragma once
// UiCanvas: the root of a screen interface. Its object (which also has a UiRect, added when
// the scene gives none) covers the whole screen; the elements below it are laid out in canvas units and drawn over the scene
// after every camera, canvases in increasing sortingOrder, each in tree order (children over
// their parent, later siblings over earlier ones).
//
// Scaling: the canvas is designed at referenceResolution (1080 × 1920). With scaleMode
// "Expand" (the default) scale = min(w / 1080, h / 1920): the whole reference area always
// fits and the canvas grows along the other axis (portrait 540 × 960 gives 0.5; a landscape
// window keeps the full height and gains width). With "MatchWidthOrHeight" the scale blends
// the two ratios in log space by `match` (0: width decides, 1: height decides).
//
// The screen size is the drawable size of the last frame the interface was drawn into by the
// running engine; before any frame (and in headless runs) the engine's window size from its
// options, else 540 × 960. Tests may fix it with SetScreenSize.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiButton;
class UiCanvasGroup;
class UiImage;
class UiRawImage;
class UiScrollList;
class UiText;

// One element of a laid-out canvas, in drawing order (what the renderer draws and the event
// system hits).
struct UiNode {
    UiRect* rect = nullptr;
    UiImage* image = nullptr;
    UiText* text = nullptr;
    UiRawImage* rawImage = nullptr;
    UiButton* button = nullptr;          // the nearest button on the element or above it
    UiScrollList* scrollList = nullptr;  // the nearest scroll list on the element or above it
    float alpha = 1.0f;                  // product of the canvas groups above
    bool blocksRaycasts = true;          // no group above lets the pointer through
    bool interactable = true;            // no group above refuses interaction
    int clip = -1;                       // index into Clips(), -1: not clipped
};

enum class UiScaleMode { Expand, MatchWidthOrHeight };

class UiCanvas : public Component {
public:
    // ---- set by the scene ----
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    UiScaleMode scaleMode = UiScaleMode::Expand;   // "Expand" | "MatchWidthOrHeight"
    float match = 0.0f;                            // 0..1, MatchWidthOrHeight only
    int sortingOrder = 0;                          // higher draws later (on top) and is hit first

    // ---- operations ----
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's size in canvas units (screen size / scale).
    glm::vec2 CanvasSize() const;
    // Recomputes the layout when the screen size changed, a rect changed or a new frame began.
    void EnsureLayout();
    void MarkLayoutDirty() { layoutDirty = true; }
    // Lays out now, whatever the state (the renderer does this once a frame).
    void Layout();
    // Gives rect (an element of this canvas) the place the next EnsureLayout would, placing
    // only it and the elements above it, when that needs no more (no layout group or progress
    // bar on the way, everything active). True when placed; false leaves rect unplaced.
    // Asking one element's rectangle each frame then costs its depth, not the whole canvas.
    bool LayoutNeeded() const;
    bool PlaceAlone(UiRect& rect);

    // The laid-out elements in drawing order, and the clip rectangles (screen pixels) they use.
    const std::vector<UiNode>& Nodes() const { return nodes; }
    const std::vector<UiBounds>& Clips() const { return clips; }

    // Every enabled canvas on an active object, in drawing order (sortingOrder, then the order
    // they were enabled).
    static const std::vector<UiCanvas*>& All();

    // The drawable size the interface uses, in pixels.
    static glm::ivec2 ScreenSize();
    // Fixes the size (tests) until ResetScreenSize.
    static void SetScreenSize(glm::ivec2 drawableSize);
    static void ResetScreenSize();
    // The renderer tells the size of each frame it draws.
    static void NoteDrawableSize(glm::ivec2 drawableSize);

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiCanvas"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LayoutChildren(GameObject& object, UiRect& parentRect, const UiNode& inherited);
    void PlaceRect(UiRect& rect, const UiRect& parentRect);
    float ComputeScaleFactor(glm::vec2 screen) const;

    std::vector<UiNode> nodes;
    std::vector<UiBounds> clips;
    bool layoutDirty = true;
    int64_t laidOutFrame = -1;
    glm::ivec2 laidOutScreen{0};
    int enableOrder = 0;
    // ScaleFactor's answer and what it was worked out from: every world-anchored label asks
    // each frame, and the matching takes two logarithms and a power.
    struct ScaleInputs {
        glm::vec2 screen{-1.0f};
        glm::vec2 reference{0.0f};
        UiScaleMode mode = UiScaleMode::Expand;
        float match = 0.0f;
    };
    static_assert(sizeof(ScaleInputs) == 6 * sizeof(float), "compared as bytes: no padding");
    mutable ScaleInputs scaleInputs;
    mutable float scaleFactor = 1.0f;
};

}  // namespace bw
