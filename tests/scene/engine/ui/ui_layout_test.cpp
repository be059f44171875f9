// Where interface elements land: anchored rects at different screen sizes, scale and turn
// around the pivot, and rows and columns of layout groups.

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/ui_layout_group.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

// Checks where the layout puts elements, by comparing rectangles with numbers worked out by hand
// or with a second way of computing them. ScreenRect answers in pixels and CanvasRect in canvas
// units, so the expected values differ by the canvas scale. The tests also cover when a change
// shows: some are read back at once, some after the layout is marked dirty, and some after a frame
// has run.
class UiLayout : public UiSceneTest {};

// Box keeps the default anchors in the middle of the canvas: (540, 960) plus (100, -50) puts its
// lower-left corner at (640, 910), which is (320, 455) in pixels at scale 0.5. Inset stretches
// with sizeDelta -20, which leaves 10 units free on each side.
std::string AnchoredScene() {
    json box = Element("Box", {{"pivot", {0, 0}}, {"anchoredPosition", {100, -50}}, {"sizeDelta", {200, 100}}}, json::array(),
                       {Element("Inset", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-20, -20}}})});
    return CanvasScene({
        Element("TopBar", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 200}}}),
        box,
        Element("Corner", {{"anchorMin", {1, 0}}, {"anchorMax", {1, 0}}, {"pivot", {1, 0}},
                           {"anchoredPosition", {-20, 20}}, {"sizeDelta", {100, 100}}}),
    });
}

// The scene is loaded once and only the screen size changes, with no frame between, so each
// rectangle has to follow the new size when asked. Box in landscape: half of 3413.3 plus 100 is
// 1806.7 units, times 0.5625 gives 1016.25 pixels.
TEST_F(UiLayout, AnchoredRectsFollowTheScreenSize) {
    struct Case {
        glm::ivec2 screen;
        const char* path;
        glm::vec2 min;
        glm::vec2 max;
    };
    // Portrait 540 × 960: scale 0.5 of the 1080 × 1920 canvas. Landscape 1920 × 1080: the height
    // decides (scale 0.5625) and the canvas is 3413.3 units wide.
    const Case cases[] = {
        {{540, 960}, "Canvas/TopBar", {0, 860}, {540, 960}},
        {{540, 960}, "Canvas/Box", {320, 455}, {420, 505}},
        {{540, 960}, "Canvas/Box/Inset", {325, 460}, {415, 500}},
        {{540, 960}, "Canvas/Corner", {480, 10}, {530, 60}},
        {{1920, 1080}, "Canvas/TopBar", {0, 967.5f}, {1920, 1080}},
        {{1920, 1080}, "Canvas/Box", {1016.25f, 511.875f}, {1128.75f, 568.125f}},
        {{1920, 1080}, "Canvas/Corner", {1852.5f, 11.25f}, {1908.75f, 67.5f}},
    };
    Load(AnchoredScene());
    for (const Case& each : cases) {
        UiCanvas::SetScreenSize(each.screen);
        const UiBounds rect = Rect(each.path).ScreenRect();
        EXPECT_NEAR(rect.min.x, each.min.x, 0.01f) << each.path << " at " << each.screen.x << "x" << each.screen.y;
        EXPECT_NEAR(rect.min.y, each.min.y, 0.01f) << each.path << " at " << each.screen.x << "x" << each.screen.y;
        EXPECT_NEAR(rect.max.x, each.max.x, 0.01f) << each.path << " at " << each.screen.x << "x" << each.screen.y;
        EXPECT_NEAR(rect.max.y, each.max.y, 0.01f) << each.path << " at " << each.screen.x << "x" << each.screen.y;
    }
}

TEST_F(UiLayout, ObjectScaleAndTurnApplyAroundThePivotAndToChildren) {
    Load(AnchoredScene());
    GameObject* box = Object("Canvas/Box");

    box->SetLocalScale({2, 2, 1});
    // The scale was set on the object, not on its UiRect, and is read back without running a
    // frame, so the layout is marked dirty by hand.
    Rect("Canvas/Box").MarkLayoutDirty();
    UiBounds scaled = Rect("Canvas/Box").ScreenRect();
    EXPECT_NEAR(scaled.min.x, 320, 0.01f) << "the pivot (lower-left) stays";
    EXPECT_NEAR(scaled.max.x, 520, 0.01f);
    EXPECT_NEAR(scaled.max.y, 555, 0.01f);
    // Inset's margin of 10 units is 5 pixels unscaled and 10 at double scale: 320 + 10 = 330 on
    // the left, 520 - 10 = 510 on the right.
    UiBounds inset = Rect("Canvas/Box/Inset").ScreenRect();
    EXPECT_NEAR(inset.min.x, 330, 0.01f) << "the child scales with its parent";
    EXPECT_NEAR(inset.max.x, 510, 0.01f);

    // The scale goes back to 1 first, so that the numbers below show the turn alone.
    box->SetLocalScale({1, 1, 1});
    box->SetLocalEulerAngles({0, 0, 90});
    Rect("Canvas/Box").MarkLayoutDirty();
    // Turned about (320, 455), the 100 × 50 pixel box now covers 270..320 by 455..555. That takes
    // in (300, 480) and leaves out (340, 470), which it covered before.
    UiBounds turned = Rect("Canvas/Box").ScreenRect();
    EXPECT_NEAR(turned.Size().x, 50, 0.01f) << "a quarter turn swaps width and height";
    EXPECT_NEAR(turned.Size().y, 100, 0.01f);
    EXPECT_NEAR(turned.max.x, 320, 0.01f) << "turned counter-clockwise about the lower-left pivot";
    EXPECT_TRUE(Rect("Canvas/Box").ContainsScreenPoint({300, 480}));
    EXPECT_FALSE(Rect("Canvas/Box").ContainsScreenPoint({340, 470})) << "where it was before the turn";
}

std::string ColumnScene() {
    auto item = [](const char* name, float height, bool active) {
        json element = Element(name, {{"sizeDelta", {300, height}}});
        element["active"] = active;
        return element;
    };
    // The first two padding values are the sides and the third is the top. controlChildWidth
    // overrides the items' own 300: 500 - 10 - 10 = 480.
    json group = {{"type", "UiLayoutGroup"}, {"direction", "Vertical"}, {"spacing", 10},
                  {"padding", {10, 10, 20, 0}}, {"controlChildWidth", true}};
    return CanvasScene({Element("Column", {{"sizeDelta", {500, 600}}}, {group},
                                {item("A", 100, true), item("B", 50, false), item("C", 80, true)})});
}

// Distance of an element's top below the column's top, canvas units.
float DepthBelowTop(UiRect& column, UiRect& item) { return column.CanvasRect().max.y - item.CanvasRect().max.y; }

// Each depth is the top padding plus the heights and spacings above. With B hidden, C starts at 20
// + 100 + 10 = 130; with B shown, at 130 + 50 + 10 = 190.
TEST_F(UiLayout, ColumnsStackActiveChildrenBySiblingOrder) {
    Load(ColumnScene());
    UiRect& column = Rect("Canvas/Column");

    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/A")), 20, 0.01f) << "top padding";
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/C")), 130, 0.01f) << "the inactive B takes no place";
    EXPECT_NEAR(Rect("Canvas/Column/A").CanvasRect().Size().x, 480, 0.01f) << "widths fill the padded column";
    EXPECT_NEAR(Rect("Canvas/Column/A").CanvasRect().min.x - column.CanvasRect().min.x, 10, 0.01f);

    Object("Canvas/Column/B")->SetActive(true);
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/B")), 130, 0.01f) << "shown: B takes its place at once";
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/C")), 190, 0.01f);

    // Unlike the activation above, the new order is read after a frame. C now leads, so A starts
    // at 20 + 80 + 10 = 110 and B at 110 + 100 + 10 = 220.
    Object("Canvas/Column/C")->SetSiblingIndex(0);
    Frame();
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/C")), 20, 0.01f) << "moved to the first place";
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/A")), 110, 0.01f);
    EXPECT_NEAR(DepthBelowTop(column, Rect("Canvas/Column/B")), 220, 0.01f);
}

// The row is declared 100 units wide, but fitContent replaces that with the length of its
// children, spacing and side padding, 330. The children differ in height, so the alignment across
// the row can be seen.
TEST_F(UiLayout, RowsRunLeftToRightAndFittedContentTakesTheChildrenLength) {
    json group = {{"type", "UiLayoutGroup"}, {"direction", "Horizontal"}, {"spacing", 20},
                  {"padding", {30, 30, 0, 0}}, {"childAlignment", "MiddleCenter"}, {"fitContent", true}};
    Load(CanvasScene({Element("Row", {{"sizeDelta", {100, 200}}}, {group},
                              {Element("L", {{"sizeDelta", {100, 50}}}), Element("R", {{"sizeDelta", {150, 80}}})})}));

    const UiBounds row = Rect("Canvas/Row").CanvasRect();
    EXPECT_NEAR(row.Size().x, 30 + 100 + 20 + 150 + 30, 0.01f);
    EXPECT_NEAR(Rect("Canvas/Row").GetComponent<UiLayoutGroup>()->ContentLength(), 330, 0.01f);
    const UiBounds left = Rect("Canvas/Row/L").CanvasRect();
    const UiBounds right = Rect("Canvas/Row/R").CanvasRect();
    EXPECT_NEAR(left.min.x - row.min.x, 30, 0.01f);
    EXPECT_NEAR(right.min.x - left.max.x, 20, 0.01f);
    EXPECT_NEAR(left.Center().y, row.Center().y, 0.01f) << "centred across the row";
}

// Asking one element's rectangle on a canvas not laid out this frame places only that element
// and the ones above it; every answer must equal what the whole pass gives, bit for bit, also
// under a turned and scaled parent, after direct field writes, and below a layout group (which
// takes the whole pass).
TEST_F(UiLayout, OneRectAskedAloneLandsWhereTheWholeLayoutPutsIt) {
    json group = {{"type", "UiLayoutGroup"}, {"direction", "Vertical"}, {"spacing", 10},
                  {"padding", {10, 10, 20, 0}}, {"controlChildWidth", true}};
    json box = Element("Box", {{"pivot", {0.25, 0.75}}, {"anchoredPosition", {100, -50}}, {"sizeDelta", {200, 100}}},
                       json::array(),
                       {Element("Inset", {{"anchorMin", {0.1, 0}}, {"anchorMax", {1, 0.8}}, {"sizeDelta", {-20, -20}}},
                                json::array(), {Element("Dot", {{"anchoredPosition", {7, 3}}, {"sizeDelta", {9, 11}}})})});
    Load(CanvasScene({box, Element("Column", {{"sizeDelta", {500, 600}}}, {group},
                                   {Element("A", {{"sizeDelta", {300, 100}}}), Element("C", {{"sizeDelta", {300, 80}}})})}));
    // Canvas/Column/C has to stay last: it lies below a layout group, so asking it takes the whole
    // pass, and the check for LayoutNeeded() would fail for a path after it.
    const char* paths[] = {"Canvas/Box", "Canvas/Box/Inset", "Canvas/Box/Inset/Dot", "Canvas/Column", "Canvas/Column/C"};
    UiCanvas& canvas = *Object("Canvas")->GetComponent<UiCanvas>();

    // An uneven scale and a turn of 33 degrees about an off-centre pivot give coordinates that are
    // not round, so a different order of calculation would show in the exact comparison below.
    Object("Canvas/Box")->SetLocalScale({1.5f, 0.75f, 1});
    Object("Canvas/Box")->SetLocalEulerAngles({0, 0, 33});
    Rect("Canvas/Box/Inset").anchoredPosition = {13, -4};  // written directly: shows from the next frame on
    Object("Canvas/Column/A")->GetComponent<UiRect>()->sizeDelta.y = 140;
    // The fields above were written without marking anything dirty; this frame makes them count.
    Frame();
    for (glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1920, 1080)}) {
        // By the second round Layout() has run, so the new size has to make the canvas need a
        // layout again.
        UiCanvas::SetScreenSize(screen);
        std::vector<UiBounds> alone;
        for (const char* path : paths) {
            // If an earlier question had laid out the whole canvas, the comparison would only set
            // the full pass against itself.
            ASSERT_TRUE(canvas.LayoutNeeded()) << path << ": not laid out by asking the ones before";
            alone.push_back(Rect(path).CanvasRect());
        }
        canvas.Layout();
        for (size_t i = 0; i < std::size(paths); ++i) {
            const UiBounds whole = Rect(paths[i]).CanvasRect();
            EXPECT_EQ(alone[i].min, whole.min) << paths[i] << " at " << screen.x;
            EXPECT_EQ(alone[i].max, whole.max) << paths[i] << " at " << screen.x;
        }
        // Shows that the direct write to A's height arrived: 20 + 140 + 10 = 170, where the loaded
        // height of 100 would give 130.
        EXPECT_NEAR(DepthBelowTop(Rect("Canvas/Column"), Rect("Canvas/Column/C")), 170, 0.01f);
    }
}

}  // namespace
}  // namespace bw::ui_testing
