/*
 * Holds an element's anchored rectangle and answers where it lies in canvas units and on screen.
 * Setters change the fields and mark the canvas dirty; the canvas later fills localToCanvas and
 * computedSize, which the bounds and hit tests read. Queries that need current values therefore
 * bring the layout up to date first, while LocalBounds, PlacedBounds and the plain getters return
 * what the last pass left. The rect also caches the interface components beside it, and those
 * components report their changes through PartsChanged.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout_group.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_scroll_list.h"
#include "engine/ui/ui_text.h"

namespace bw {

void UiRect::Reflect(FieldVisitor& visitor) {
    visitor.Field("anchorMin", anchorMin);
    visitor.Field("anchorMax", anchorMax);
    visitor.Field("pivot", pivot);
    visitor.Field("anchoredPosition", anchoredPosition);
    visitor.Field("sizeDelta", sizeDelta);
}

// Copies only the scene-set fields. The cached parts, the matrix and the driven rectangle belong
// to the original's own object and place, so they stay out.
bool UiRect::CopyFieldsFrom(const Component& original) {
    const auto* from = dynamic_cast<const UiRect*>(&original);
    if (!from) {
        return false;
    }
    anchorMin = from->anchorMin;
    anchorMax = from->anchorMax;
    pivot = from->pivot;
    anchoredPosition = from->anchoredPosition;
    sizeDelta = from->sizeDelta;
    return true;
}

void UiRect::SetAnchoredPosition(glm::vec2 position) {
    anchoredPosition = position;
    MarkLayoutDirty();
}

void UiRect::SetSizeDelta(glm::vec2 size) {
    sizeDelta = size;
    MarkLayoutDirty();
}

void UiRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
    MarkLayoutDirty();
}

void UiRect::SetPivot(glm::vec2 value) {
    pivot = value;
    MarkLayoutDirty();
}

// Works from the fields up the parent chain, so it needs no layout, but it also ignores a size
// given by a layout group. Anchors 0 to 1 in a parent 1080 wide with sizeDelta -80 give 1000. A
// parent without a UiRect counts as zero, leaving sizeDelta alone.
glm::vec2 UiRect::Size() const {
    const GameObject* parentObject = gameObject() ? gameObject()->Parent() : nullptr;
    const UiRect* parentRect = parentObject ? parentObject->GetComponent<UiRect>() : nullptr;
    const glm::vec2 parentSize = parentRect ? parentRect->Size() : glm::vec2(0.0f);
    if (const UiCanvas* canvas = GetComponent<UiCanvas>()) {
        return canvas->CanvasSize();
    }
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

// Adding the difference leaves the anchor part untouched: to go from 1000 to 500 with sizeDelta
// -80, it becomes -580, and 1080 - 580 = 500.
void UiRect::SetSize(glm::vec2 size) {
    const glm::vec2 current = Size();
    SetSizeDelta(sizeDelta + (size - current));
}

// Does nothing outside a canvas, so the setters also work on an element that is not yet attached
// to one.
void UiRect::MarkLayoutDirty() {
    if (UiCanvas* canvas = Canvas()) {
        canvas->MarkLayoutDirty();
    }
}

UiCanvas* UiRect::Canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<UiCanvas>() : nullptr;
}

// The pivot is the origin: a 200 × 100 element with pivot (0.5, 0) spans (-100, 0) to (100, 100).
UiBounds UiRect::LocalBounds() const {
    UiBounds bounds;
    bounds.min = -pivot * computedSize;
    bounds.max = bounds.min + computedSize;
    return bounds;
}

const glm::mat3& UiRect::LocalToCanvas() const { return localToCanvas; }

glm::vec2 UiRect::ComputedSize() const { return computedSize; }

namespace {

// The third coordinate of 1 makes the matrix's translation apply.
glm::vec2 Apply(const glm::mat3& matrix, glm::vec2 point) {
    const glm::vec3 result = matrix * glm::vec3(point, 1.0f);
    return {result.x, result.y};
}

}  // namespace

UiBounds UiRect::CanvasRect() const {
    // The whole canvas is laid out only when this element's place needs it; the values are
    // the same either way.
    if (UiCanvas* canvas = Canvas(); canvas && canvas->LayoutNeeded() &&
                                     !canvas->PlaceAlone(const_cast<UiRect&>(*this))) {
        // Reached only when a layout is due and PlaceAlone returned false.
        canvas->Layout();
    }
    return PlacedBounds();
}

UiBounds UiRect::PlacedBounds() const {
    const UiBounds local = LocalBounds();
    const glm::vec2 corners[4] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
    // Starts from a real corner; a box starting at zero would always stretch to the canvas origin.
    // All four corners are needed because a turned element's extremes can be at any of them: a 100
    // × 100 square at 45 degrees gets a box about 141 wide.
    UiBounds bounds{Apply(localToCanvas, corners[0]), Apply(localToCanvas, corners[0])};
    for (const glm::vec2& corner : corners) {
        const glm::vec2 placed = Apply(localToCanvas, corner);
        bounds.min = glm::min(bounds.min, placed);
        bounds.max = glm::max(bounds.max, placed);
    }
    return bounds;
}

UiBounds UiRect::ScreenRect() const {
    const UiCanvas* canvas = Canvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    UiBounds bounds = CanvasRect();
    bounds.min *= scale;
    bounds.max *= scale;
    return bounds;
}

// Takes the point into the element's own space instead of testing the bounding box, so the empty
// corners around a turned element don't count as hits. The layout must come first, since both the
// matrix and the size are read from it. Points exactly on an edge are inside.
bool UiRect::ContainsScreenPoint(glm::vec2 screenPoint) const {
    UiCanvas* canvas = Canvas();
    if (canvas) {
        canvas->EnsureLayout();
    }
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    const glm::vec2 canvasPoint = screenPoint / scale;
    const glm::mat3 toLocal = glm::inverse(localToCanvas);
    const glm::vec2 local = Apply(toLocal, canvasPoint);
    return LocalBounds().Contains(local);
}

const UiRect::Parts& UiRect::ObjectParts() {
    GameObject* object = gameObject();
    // The count catches components added or removed without notice. A swap that leaves the count
    // equal is noticed only through partsStale.
    if (!partsStale && object->ComponentCount() == partsComponentCount) {
        return parts;
    }
    parts = Parts{};
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* component = object->ComponentAt(i);
        // A destroyed component can still be listed on the object, and caching it would leave a
        // dangling pointer later.
        if (component->IsDestroyed()) {
            continue;
        }
        // The first component of each kind wins; later duplicates are ignored.
        if (!parts.canvas) parts.canvas = dynamic_cast<UiCanvas*>(component);
        if (!parts.image) parts.image = dynamic_cast<UiImage*>(component);
        if (!parts.text) parts.text = dynamic_cast<UiText*>(component);
        if (!parts.rawImage) parts.rawImage = dynamic_cast<UiRawImage*>(component);
        if (!parts.button) parts.button = dynamic_cast<UiButton*>(component);
        if (!parts.group) parts.group = dynamic_cast<UiCanvasGroup*>(component);
        if (!parts.scrollList) parts.scrollList = dynamic_cast<UiScrollList*>(component);
        if (!parts.layoutGroup) parts.layoutGroup = dynamic_cast<UiLayoutGroup*>(component);
        if (!parts.progressBar) parts.progressBar = dynamic_cast<UiProgressBar*>(component);
    }
    // Destroyed components are counted too, so the list shrinking later triggers a fresh scan.
    partsComponentCount = object->ComponentCount();
    partsStale = false;
    return parts;
}

void UiRect::PartsChanged(const Component& component) {
    GameObject* object = component.gameObject();
    if (!object) {
        return;
    }
    // Without a UiRect there is no cache to reset; one added later starts out stale and collects
    // the parts itself.
    if (UiRect* rect = object->GetComponent<UiRect>()) {
        rect->partsStale = true;
        rect->MarkLayoutDirty();
    }
}

void UiRect::Awake() { partsStale = true; }

// Appearing, hiding or going away can shift siblings in a layout group, so each of these asks for
// a new layout of the whole canvas.
void UiRect::OnEnable() { MarkLayoutDirty(); }

void UiRect::OnDisable() { MarkLayoutDirty(); }

void UiRect::OnDestroy() { MarkLayoutDirty(); }

}  // namespace bw
