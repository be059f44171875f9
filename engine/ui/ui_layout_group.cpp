/*
 * Places the active children of an object one after another and can report the length they take.
 * Arrange is the writer: it measures the children, works out where the row or column starts, then
 * stores a rectangle in each child's driven fields. ContentLength only measures, and one group
 * asks another for it when they are nested. Both go through the same child walk and length helper,
 * so they agree on who takes part and how long each child is.
 */
#include "engine/ui/ui_layout_group.h"

#include <algorithm>
#include <array>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

constexpr std::array<const char*, 2> kDirectionNames{"Horizontal", "Vertical"};
constexpr std::array<const char*, 9> kAlignmentNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};

// The rects of the active children that take part, in sibling order.
template <class Visit>
void ForEachArrangedChild(const GameObject& object, Visit visit) {
    // A child without a UiRect is skipped like an inactive one, so it adds neither length nor a
    // gap.
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = *object.Child(i);
        if (!child.activeSelf()) {
            continue;
        }
        if (UiRect* rect = child.GetComponent<UiRect>()) {
            visit(*rect);
        }
    }
}

// A child's length along an axis: its own fitted content when it fits along that axis.
float ChildLength(UiRect& rect, int axis) {
    // A nested group that fits its content is measured through its own children, recursively, so
    // its length doesn't depend on a sizeDelta. If that group is disabled, or the axis is not its
    // direction, sizeDelta counts.
    const UiRect::Parts& parts = rect.ObjectParts();
    const UiLayoutGroup* group = parts.layoutGroup;
    if (group && group->enabled() && group->fitContent &&
        (group->direction == UiLayoutDirection::Horizontal ? 0 : 1) == axis) {
        return group->ContentLength();
    }
    return rect.sizeDelta[axis];
}

}  // namespace

void UiLayoutGroup::Reflect(FieldVisitor& visitor) {
    visitor.FieldEnum("direction", direction, kDirectionNames);
    visitor.Field("spacing", spacing);
    visitor.Field("padding", padding);
    visitor.FieldEnum("childAlignment", childAlignment, kAlignmentNames);
    visitor.Field("controlChildWidth", controlChildWidth);
    visitor.Field("controlChildHeight", controlChildHeight);
    visitor.Field("fitContent", fitContent);
}

float UiLayoutGroup::ContentLength() const {
    const int axis = direction == UiLayoutDirection::Horizontal ? 0 : 1;
    // Padding is stored left, right, top, bottom. A column with 10 above and below, spacing 5 and
    // three children of 100 gives 20 + 300 + 2 × 5 = 330.
    float length = axis == 0 ? padding.x + padding.y : padding.z + padding.w;
    int count = 0;
    ForEachArrangedChild(*gameObject(), [&](UiRect& child) {
        length += ChildLength(child, axis);
        ++count;
    });
    // The max keeps an empty group from subtracting one spacing; its length is then just the
    // padding.
    return length + spacing * static_cast<float>(std::max(count - 1, 0));
}

void UiLayoutGroup::Arrange(glm::vec2 ownSize) {
    const int axis = direction == UiLayoutDirection::Horizontal ? 0 : 1;
    const int cross = 1 - axis;
    const bool controls[2] = {controlChildWidth, controlChildHeight};
    // Padding larger than the rect leaves an inner size of zero, never a negative one.
    const glm::vec2 inner = glm::max(ownSize - glm::vec2(padding.x + padding.y, padding.z + padding.w), glm::vec2(0.0f));

    int count = 0;
    ForEachArrangedChild(*gameObject(), [&](UiRect&) { ++count; });
    if (count == 0) {
        return;
    }
    const float gaps = spacing * static_cast<float>(count - 1);
    // With an inner width of 320, three children and spacing 10, each gets (320 - 20) / 3 = 100.
    // Gaps wider than the rect give a share of zero.
    const float share = std::max((inner[axis] - gaps) / static_cast<float>(count), 0.0f);

    float total = gaps;
    ForEachArrangedChild(*gameObject(), [&](UiRect& child) {
        total += controls[axis] ? share : ChildLength(child, axis);
    });

    // Relies on alignments being numbered row by row, as in the name table. LowerCenter is 7: 7 %
    // 3 = 1 gives 0.5 across, 7 / 3 = 2 gives 0 upwards.
    const int index = static_cast<int>(childAlignment);
    const float alongX = static_cast<float>(index % 3) * 0.5f;        // 0 left, 0.5 centre, 1 right
    const float alongY = 1.0f - static_cast<float>(index / 3) * 0.5f; // 1 upper, 0.5 middle, 0 lower

    // Rows run left to right, columns top to bottom.
    float cursor = axis == 0 ? padding.x + (inner.x - total) * alongX
                             : ownSize.y - padding.z - (inner.y - total) * (1.0f - alongY);
    // The cursor is the left edge of the next child in a row, but the top edge in a column,
    // because y points up. If the children need more than the inner size, the leftover is negative
    // and a centred row sticks out equally on both sides.
    ForEachArrangedChild(*gameObject(), [&](UiRect& child) {
        glm::vec2 size;
        size[axis] = controls[axis] ? share : ChildLength(child, axis);
        size[cross] = controls[cross] ? inner[cross] : ChildLength(child, cross);
        glm::vec2 min;
        if (axis == 0) {
            min.x = cursor;
            cursor += size.x + spacing;
            min.y = padding.w + (inner.y - size.y) * alongY;
        } else {
            min.y = cursor - size.y;
            cursor -= size.y + spacing;
            min.x = padding.x + (inner.x - size.x) * alongX;
        }
        child.drivenByLayout = true;
        child.drivenMin = min;
        child.drivenSize = size;
    });
}

}  // namespace bw
