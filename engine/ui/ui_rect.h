#pragma once
// UiRect: the place and size of an interface element, as an anchored rectangle inside its
// parent's rectangle. Every object of a canvas carries one.
//
//   anchorMin / anchorMax   corners of the anchor box as fractions of the parent's rectangle
//                           ((0, 0) lower-left, (1, 1) upper-right; equal: a point anchor)
//   pivot                   the point of the element (fractions of its own size) that
//                           anchoredPosition places and that scale and rotation turn around
//   anchoredPosition        pivot's offset from the anchor point, canvas units
//   sizeDelta               size minus the anchor box's size (point anchors: the size itself)
//
// Canvas units: the canvas's reference resolution (1080 × 1920 design pixels), y up, origin
// at the canvas's lower-left corner. The object's local scale (x, y) and rotation about z
// apply around the pivot, and pass on to children (pulsing buttons, spinning markers); its
// local position is not used.
//
// Layout is recomputed lazily by the canvas: at most once a frame, and again when a setter
// below was used since (changes made by writing the fields directly show from the next
// frame on, or after MarkLayoutDirty()).

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace bw {

class UiButton;
class UiCanvas;
class UiCanvasGroup;
class UiImage;
class UiLayoutGroup;
class UiProgressBar;
class UiRawImage;
class UiScrollList;
class UiText;

// An axis-aligned rectangle.
struct UiBounds {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Center() const { return (min + max) * 0.5f; }
    glm::vec2 Size() const { return max - min; }
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= max.x && point.y <= max.y;
    }
};

class UiRect : public Component {
public:
    // ---- set by the scene ----
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // ---- operations ----
    // Setters that also mark the canvas's layout as changed (seen at once by hit tests).
    void SetAnchoredPosition(glm::vec2 position);
    void SetSizeDelta(glm::vec2 size);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 value);
    // The size along both axes (anchor box × parent size + sizeDelta), canvas units.
    glm::vec2 Size() const;
    // Sets sizeDelta so that the size becomes size (whatever the anchors).
    void SetSize(glm::vec2 size);
    void MarkLayoutDirty();

    // The canvas this element belongs to (the nearest UiCanvas above or on it), or null.
    UiCanvas* Canvas() const;

    // The element's rectangle in its own space: lower-left at -pivot × size (canvas units,
    // before scale and rotation).
    UiBounds LocalBounds() const;
    // Its on-screen rectangle (bounding box after scale and rotation) in drawable pixels,
    // origin bottom-left — the space of bw::Input. Tests click ScreenRect().Center().
    UiBounds ScreenRect() const;
    // The same in canvas units.
    UiBounds CanvasRect() const;
    // True when the screen point (drawable pixels) lies inside the element's turned rectangle.
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // ---- kept (filled by the canvas's layout pass) ----
    // Canvas units from this element's local space (origin at its pivot).
    const glm::mat3& LocalToCanvas() const;
    glm::vec2 ComputedSize() const;

    // The interface components on the same object (cached; refreshed when they change).
    struct Parts {
        UiCanvas* canvas = nullptr;
        UiImage* image = nullptr;
        UiText* text = nullptr;
        UiRawImage* rawImage = nullptr;
        UiButton* button = nullptr;
        UiCanvasGroup* group = nullptr;
        UiScrollList* scrollList = nullptr;
        UiLayoutGroup* layoutGroup = nullptr;
        UiProgressBar* progressBar = nullptr;
    };
    const Parts& ObjectParts();
    // Interface components call this when they are added, removed, enabled or disabled.
    static void PartsChanged(const Component& component);

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiRect"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiCanvas;
    friend class UiLayoutGroup;

    // The bounding box of the placed rectangle, canvas units (no layout first).
    UiBounds PlacedBounds() const;

    Parts parts;
    size_t partsComponentCount = 0;
    bool partsStale = true;
    glm::mat3 localToCanvas{1.0f};
    glm::vec2 computedSize{0.0f};
    // Set by a parent's layout group: the rectangle it gives this child in the parent's
    // local space (lower-left corner and size), used instead of the anchors.
    bool drivenByLayout = false;
    glm::vec2 drivenMin{0.0f};
    glm::vec2 drivenSize{0.0f};
};

// Base of the interface components that live beside a UiRect (images, texts, buttons, ...):
// adding, removing, enabling or disabling one tells the canvas to lay out again.
class UiPart : public Component {
public:
    void Awake() override { UiRect::PartsChanged(*this); }
    void OnEnable() override { UiRect::PartsChanged(*this); }
    void OnDisable() override { UiRect::PartsChanged(*this); }
    void OnDestroy() override { UiRect::PartsChanged(*this); }
};

}  // namespace bw
