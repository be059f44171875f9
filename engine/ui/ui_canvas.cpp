/*
 * Lays out screen interfaces and keeps the list of enabled canvases. A layout pass starts at the
 * canvas object, walks its children depth first, places each rect inside its already placed parent
 * and appends a node for it, so the node list comes out in drawing order. Nodes carry down what
 * they inherit: opacity, pointer flags, nearest button and scroll list, clip index. EnsureLayout
 * repeats the pass when the frame, the screen size or the dirty flag calls for it, while
 * PlaceAlone handles a single chain of rects without touching the node list.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/presentation.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout_group.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_scroll_list.h"
#include "engine/ui/ui_text.h"

namespace bw {

namespace {

constexpr std::array<const char*, 2> kScaleModeNames{"Expand", "MatchWidthOrHeight"};

std::vector<UiCanvas*>& Canvases() {
    static std::vector<UiCanvas*> canvases;
    return canvases;
}

std::optional<glm::ivec2>& ScreenSizeSlot() {
    static std::optional<glm::ivec2> size;
    return size;
}

// The size of the last frame drawn, and the frame loop it was drawn for.
struct DrawnSize {
    glm::ivec2 size{0};
    uint64_t session = 0;
    bool known = false;
};
DrawnSize drawn;

int nextEnableOrder = 0;

glm::mat3 Placement(glm::vec2 position, float angleRadians, glm::vec2 scale) {
    // Most of an interface is not turned: the cosine and sine of a zero are 1 and that zero.
    const bool turned = angleRadians != 0.0f;
    const float c = turned ? std::cos(angleRadians) : 1.0f;
    const float s = turned ? std::sin(angleRadians) : angleRadians;
    // Columns: x axis, y axis, translation.
    return glm::mat3(glm::vec3(c * scale.x, s * scale.x, 0.0f), glm::vec3(-s * scale.y, c * scale.y, 0.0f),
                     glm::vec3(position, 1.0f));
}

// The turn about z of a rotation (the only turn a flat interface shows).
float AngleAboutZ(const glm::quat& q) {
    // No turn at all (the usual case) is atan2 of a zero and 1: that zero itself, sign kept.
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
        return 2.0f * (q.w * q.z + q.x * q.y);
    }
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

UiBounds Intersect(const UiBounds& a, const UiBounds& b) {
    UiBounds both{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    // Boxes that do not meet give an empty box instead of an inverted one: 0..30 and 50..80 give
    // min 50 and max 30, and max is raised to 50.
    both.max = glm::max(both.max, both.min);
    return both;
}

}  // namespace

void UiCanvas::Reflect(FieldVisitor& visitor) {
    visitor.Field("referenceResolution", referenceResolution);
    visitor.FieldEnum("scaleMode", scaleMode, kScaleModeNames);
    visitor.Field("match", match);
    visitor.Field("sortingOrder", sortingOrder);
}

float UiCanvas::ScaleFactor() const {
    const glm::vec2 screen = ScreenSize();
    const ScaleInputs inputs{screen, referenceResolution, scaleMode, match};
    // Compared to the bit (a NaN never matches, so it is worked out again, as before).
    if (std::memcmp(&inputs, &scaleInputs, sizeof inputs) == 0) {
        return scaleFactor;
    }
    // The starting screen of -1 matches no real size, as ScreenSize is at least 1, so the first
    // call gets here.
    scaleInputs = inputs;
    scaleFactor = ComputeScaleFactor(screen);
    return scaleFactor;
}

float UiCanvas::ComputeScaleFactor(glm::vec2 screen) const {
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1.0f));
    const glm::vec2 ratio = glm::max(screen / reference, glm::vec2(1e-6f));
    if (scaleMode == UiScaleMode::Expand) {
        return std::min(ratio.x, ratio.y);
    }
    const float t = std::clamp(match, 0.0f, 1.0f);
    // Averaging logarithms treats halving and doubling alike: a 1080 × 960 screen with reference
    // 1080 × 1920 and match 0.5 has ratios 1 and 0.5, logs 0 and -1, and so a scale of 2^-0.5,
    // about 0.71.
    return std::exp2(std::log2(ratio.x) * (1.0f - t) + std::log2(ratio.y) * t);
}

glm::vec2 UiCanvas::CanvasSize() const { return glm::vec2(ScreenSize()) / ScaleFactor(); }

const std::vector<UiCanvas*>& UiCanvas::All() {
    std::vector<UiCanvas*>& canvases = Canvases();
    // Sorted on every call because sortingOrder is a public field that can change without notice.
    // The result is the live list that OnEnable and OnDisable edit, so a loop over it must not
    // enable or disable canvases.
    std::stable_sort(canvases.begin(), canvases.end(), [](const UiCanvas* a, const UiCanvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder < b->enableOrder;
    });
    return canvases;
}

glm::ivec2 UiCanvas::ScreenSize() {
    if (ScreenSizeSlot()) {
        return *ScreenSizeSlot();
    }
    // A size drawn in an earlier session is ignored, so a new run starts from its requested size.
    if (drawn.known && drawn.session == Presentation::Session()) {
        return drawn.size;
    }
    if (Presentation::Session() != 0) {
        return glm::max(Presentation::RequestedSize(), glm::ivec2(1));
    }
    return {540, 960};
}

void UiCanvas::NoteDrawableSize(glm::ivec2 drawableSize) {
    drawn = DrawnSize{glm::max(drawableSize, glm::ivec2(1)), Presentation::Session(), true};
}

void UiCanvas::SetScreenSize(glm::ivec2 drawableSize) {
    ScreenSizeSlot() = glm::max(drawableSize, glm::ivec2(1));
}

void UiCanvas::ResetScreenSize() { ScreenSizeSlot().reset(); }

void UiCanvas::Awake() {
    if (!GetComponent<UiRect>()) {
        gameObject()->AddComponent<UiRect>();
    }
}

void UiCanvas::OnEnable() {
    enableOrder = nextEnableOrder++;
    Canvases().push_back(this);
    layoutDirty = true;
}

void UiCanvas::OnDisable() {
    std::vector<UiCanvas*>& canvases = Canvases();
    canvases.erase(std::remove(canvases.begin(), canvases.end(), this), canvases.end());
    nodes.clear();
    clips.clear();
    if (canvases.empty()) {
        // Nothing left to draw: give the GL objects back while their context is still alive.
        UiRenderer::Get().ReleaseGl();
    }
}

bool UiCanvas::LayoutNeeded() const {
    // The frame test makes a pass due in each new frame even when nobody marked the canvas dirty,
    // so a change made without a mark, such as a button being pressed, shows by the next frame.
    return layoutDirty || laidOutFrame != Time::frameCount || laidOutScreen != ScreenSize();
}

void UiCanvas::EnsureLayout() {
    if (LayoutNeeded()) {
        Layout();
    }
}

// Works in two stages: the checks come first and place nothing, so a false result leaves the rects
// where they were; then the root and the chain are placed. layoutDirty and the node list are not
// touched, so a full pass that was due still is.
bool UiCanvas::PlaceAlone(UiRect& rect) {
    UiRect* root = GetComponent<UiRect>();
    if (!root || !gameObject()->activeInHierarchy()) {
        return false;
    }
    // The elements from rect up to (not including) the canvas, each as the full pass would
    // reach it: active, with a rect, placed by anchors alone.
    UiRect* chain[32];
    size_t depth = 0;
    for (GameObject* object = rect.gameObject(); object != gameObject(); object = object->Parent()) {
        // A null object means rect is not under this canvas; a chain longer than 32 elements is
        // left to the full pass.
        if (!object || depth == std::size(chain) || !object->activeInHierarchy()) {
            return false;
        }
        UiRect* placed = object->GetComponent<UiRect>();
        if (!placed || placed->ObjectParts().canvas) {
            return false;
        }
        const UiLayoutGroup* group = placed->ObjectParts().layoutGroup;
        if (group && group->isActiveAndEnabled() && group->fitContent) {
            return false;
        }
        chain[depth++] = placed;
    }
    for (size_t i = 0; i < depth; ++i) {
        // Looks at the parent of each chain element, which is the root for the last one. A layout
        // group on rect itself does not matter here, since it arranges what is below it.
        const UiRect::Parts& above = (i + 1 < depth ? chain[i + 1] : root)->ObjectParts();
        if ((above.layoutGroup && above.layoutGroup->isActiveAndEnabled()) ||
            (above.progressBar && above.progressBar->isActiveAndEnabled())) {
            return false;
        }
    }
    const glm::vec2 size = CanvasSize();
    root->computedSize = size;
    root->localToCanvas = Placement(root->pivot * size, 0.0f, glm::vec2(1.0f));
    // Runs from the element nearest the root down to rect, because PlaceRect reads the parent's
    // computedSize and localToCanvas.
    for (size_t i = depth; i-- > 0;) {
        chain[i]->drivenByLayout = false;
        PlaceRect(*chain[i], i + 1 < depth ? *chain[i + 1] : *root);
    }
    return true;
}

void UiCanvas::Layout() {
    nodes.clear();
    clips.clear();
    layoutDirty = false;
    laidOutFrame = Time::frameCount;
    laidOutScreen = ScreenSize();

    UiRect* rect = GetComponent<UiRect>();
    if (!rect || !gameObject()->activeInHierarchy()) {
        return;
    }
    const glm::vec2 size = CanvasSize();
    rect->computedSize = size;
    // Puts the canvas's lower left corner at (0, 0): on a 1080 × 1920 canvas with pivot 0.5 the
    // pivot goes to (540, 960). The root object's own scale and turn are not used.
    rect->localToCanvas = Placement(rect->pivot * size, 0.0f, glm::vec2(1.0f));
    LayoutChildren(*gameObject(), *rect, UiNode{});
}

// Places rect inside parentRect: from the anchors, or from the rectangle a layout group gave it.
void UiCanvas::PlaceRect(UiRect& rect, const UiRect& parentRect) {
    const glm::vec2 parentSize = parentRect.computedSize;
    const glm::vec2 parentLowerLeft = -parentRect.pivot * parentSize;

    glm::vec2 size;
    glm::vec2 pivotPosition;
    if (rect.drivenByLayout) {
        size = rect.drivenSize;
        pivotPosition = parentLowerLeft + rect.drivenMin + rect.pivot * size;
    } else {
        const UiRect::Parts& parts = rect.ObjectParts();
        if (parts.layoutGroup && parts.layoutGroup->isActiveAndEnabled() && parts.layoutGroup->fitContent) {
            const int axis = parts.layoutGroup->direction == UiLayoutDirection::Horizontal ? 0 : 1;
            // Solves the size formula below for sizeDelta: content 600 in a parent of 400 with
            // anchors 0 and 1 gives 200, and 400 + 200 is 600 again. This overwrites the
            // component's field.
            rect.sizeDelta[axis] =
                parts.layoutGroup->ContentLength() - (rect.anchorMax[axis] - rect.anchorMin[axis]) * parentSize[axis];
        }
        // Along one axis, with a parent 1000 wide and pivot 0.5: anchors 0.25 and 0.75 give -250
        // and 250, sizeDelta -20 makes the size 480, and anchoredPosition 10 with pivot 0.5 puts
        // the pivot at 10.
        const glm::vec2 anchorLow = parentLowerLeft + rect.anchorMin * parentSize;
        const glm::vec2 anchorHigh = parentLowerLeft + rect.anchorMax * parentSize;
        size = (anchorHigh - anchorLow) + rect.sizeDelta;
        pivotPosition = anchorLow + (anchorHigh - anchorLow) * rect.pivot + rect.anchoredPosition;
    }
    size = glm::max(size, glm::vec2(0.0f));

    const GameObject& object = *rect.gameObject();
    glm::vec2 scale(object.localScale().x, object.localScale().y);
    if (const UiButton* button = rect.ObjectParts().button; button && button->IsPressed()) {
        // Shrinks about the pivot, and the children shrink along, since their matrices are
        // multiplied onto this one; computedSize stays the same.
        scale *= button->pressedScale;
    }
    rect.computedSize = size;
    rect.localToCanvas = parentRect.localToCanvas * Placement(pivotPosition, AngleAboutZ(object.localRotation()), scale);
}

void UiCanvas::LayoutChildren(GameObject& object, UiRect& rect, const UiNode& inherited) {
    const UiRect::Parts& parts = rect.ObjectParts();

    UiNode node = inherited;
    node.rect = &rect;
    node.image = nullptr;
    node.text = nullptr;
    node.rawImage = nullptr;
    if (parts.group && parts.group->isActiveAndEnabled()) {
        node.alpha *= parts.group->alpha;
        node.blocksRaycasts = node.blocksRaycasts && parts.group->blocksRaycasts;
        node.interactable = node.interactable && parts.group->interactable;
    }
    if (parts.button && parts.button->isActiveAndEnabled()) {
        node.button = parts.button;
    }
    if (parts.scrollList && parts.scrollList->isActiveAndEnabled()) {
        node.scrollList = parts.scrollList;
    }
    if (parts.progressBar && parts.progressBar->isActiveAndEnabled()) {
        parts.progressBar->ApplyToFill();
    }
    // Copied before the graphics are set, so children inherit the flags, button and scroll list
    // but not this element's image or text.
    UiNode below = node;
    if (parts.image && parts.image->isActiveAndEnabled()) node.image = parts.image;
    if (parts.text && parts.text->isActiveAndEnabled()) node.text = parts.text;
    if (parts.rawImage && parts.rawImage->isActiveAndEnabled()) node.rawImage = parts.rawImage;
    nodes.push_back(node);

    if (parts.scrollList && parts.scrollList->isActiveAndEnabled() && parts.scrollList->clip) {
        const float scale = ScaleFactor();
        UiBounds viewport = rect.PlacedBounds();
        viewport.min *= scale;
        viewport.max *= scale;
        if (inherited.clip >= 0) {
            viewport = Intersect(viewport, clips[static_cast<size_t>(inherited.clip)]);
        }
        clips.push_back(viewport);
        // Set on below only, so the list's own graphic is not cut by its own viewport.
        below.clip = static_cast<int>(clips.size()) - 1;
    }

    const bool arranged = parts.layoutGroup && parts.layoutGroup->isActiveAndEnabled();
    if (arranged) {
        // Needs this rect's final size, and must come before the children are placed, as PlaceRect
        // reads the rectangles the group gave them.
        parts.layoutGroup->Arrange(rect.computedSize);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = *object.Child(i);
        if (!child.activeInHierarchy()) {
            continue;
        }
        UiRect* childRect = child.GetComponent<UiRect>();
        // Skipping a child skips its whole subtree; a nested canvas gets its own pass once it is
        // enabled.
        if (!childRect || childRect->ObjectParts().canvas) {
            continue;
        }
        if (!arranged) {
            childRect->drivenByLayout = false;
        }
        PlaceRect(*childRect, rect);
        LayoutChildren(child, *childRect, below);
    }
}

}  // namespace bw
