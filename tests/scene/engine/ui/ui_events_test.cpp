// What the pointer hits and what it clicks: the topmost element, groups that let the pointer
// through or refuse interaction, buttons that refuse presses, inactive objects, and clicks
// against drags inside a scroll list.

#include "engine/ui/ui_scroll_list.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

// Checks which element the pointer hits, which button a press and release click, and when a scroll
// list takes a drag for itself. The scenes are built as JSON, loaded through the shared fixture
// and driven by mouse input fed into single frames. Layouts are written in canvas units but the
// pointer moves in screen pixels, two units to a pixel on the fixture's screen. Click counts live
// in the fixture's map, so a test loads its scene first, registers its counters next and then
// compares counts around a gesture.
class UiEvents : public UiSceneTest {};

const json kImage = {{"type", "UiImage"}};
const json kButton = {{"type", "UiButton"}};

// Placed by the lower-left corner, canvas units.
json At(float x, float y, float width, float height) {
    // With both anchors and the pivot at 0, anchoredPosition is the corner itself and sizeDelta
    // the whole size: At(340, 760, 400, 400) covers 340..740 by 760..1160.
    return {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}, {"anchoredPosition", {x, y}},
            {"sizeDelta", {width, height}}};
}

// A full-screen button behind everything and, over it, one region per rule (canvas units):
//   Panel (340..740, 760..1160) with a label over its upper half and a Badge child at its
//   upper-right corner
//   Glass (0..400, 0..400): under a group that lets the pointer through
//   Locked (680..1080, 0..400): a button under a group that refuses interaction
//   Refuser (0..400, 1520..1920): a button that refuses presses
//   Hidden (680..1080, 1520..1920): an inactive button
std::string HitScene() {
    json hidden = Element("Hidden", At(680, 1520, 400, 400), {kImage, kButton});
    hidden["active"] = false;
    // raycastTarget makes the text itself the topmost hit, so a click there has to find its way up
    // to the button on Panel.
    json labelText = {{"type", "UiText"}, {"text", "Panel"}, {"raycastTarget", true}};
    // Order matters: later siblings lie over earlier ones, so Back has to stay first or it would
    // cover the regions.
    return CanvasScene({
        Element("Back", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, {kImage, kButton}),
        Element("Panel", At(340, 760, 400, 400), {kImage, kButton},
                {Element("Label", {{"anchorMin", {0, 0.5}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, {labelText}),
                 Element("Badge", {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"sizeDelta", {100, 100}}},
                         {kImage, kButton})}),
        Element("Glass", At(0, 0, 400, 400), {{{"type", "UiCanvasGroup"}, {"blocksRaycasts", false}}, kImage, kButton}),
        Element("Locked", At(680, 0, 400, 400), {{{"type", "UiCanvasGroup"}, {"interactable", false}}},
                {Element("Button", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, {kImage, kButton})}),
        Element("Refuser", At(0, 1520, 400, 400), {kImage, {{"type", "UiButton"}, {"interactable", false}}}),
        hidden,
    });
}

// The hit and the clicked button are listed apart because they can differ: (540, 1060) hits Label
// but clicks Panel, and (880, 200) hits the locked button but clicks nothing.
TEST_F(UiEvents, TheTopmostElementThatTakesThePointerGetsTheClick) {
    struct Case {
        const char* where;
        glm::vec2 canvasPoint;
        const char* hit;      // RaycastTopmost
        const char* clicked;  // the button whose click count rises, "" none
    };
    // Badge is centred on Panel's corner at (740, 1160) and covers 690..790 by 1110..1210, so
    // (735, 1155) lies inside Badge, Label and Panel at once.
    const Case cases[] = {
        {"panel over the back", {440, 860}, "Canvas/Panel", "Canvas/Panel"},
        {"a label passes the click to its button", {540, 1060}, "Canvas/Panel/Label", "Canvas/Panel"},
        {"a child over its parent", {735, 1155}, "Canvas/Panel/Badge", "Canvas/Panel/Badge"},
        {"a group that lets the pointer through", {200, 200}, "Canvas/Back", "Canvas/Back"},
        {"a group that refuses interaction still blocks", {880, 200}, "Canvas/Locked/Button", ""},
        {"a button that refuses presses", {200, 1720}, "Canvas/Refuser", ""},
        {"an inactive button is not there", {880, 1720}, "Canvas/Back", "Canvas/Back"},
        {"nothing over the back", {540, 300}, "Canvas/Back", "Canvas/Back"},
    };
    Load(HitScene());
    // Only these counts are compared, so a button named as clicked in a case must be listed here.
    // Glass, the locked button and Refuser are listed to show that they stay at zero.
    const char* buttons[] = {"Canvas/Back", "Canvas/Panel", "Canvas/Panel/Badge", "Canvas/Glass",
                             "Canvas/Locked/Button", "Canvas/Refuser"};
    for (const char* button : buttons) {
        CountClicks(button);
    }
    for (const Case& each : cases) {
        const glm::vec2 screen = each.canvasPoint * 0.5f;
        // Counts add up from case to case, so each tap is judged by its rise over this copy. The
        // at() below finds its key because CountClicks has made an entry for each button.
        const std::map<std::string, int> before = clickCounts;
        EXPECT_EQ(UiEventSystem::RaycastTopmost(screen), &Rect(each.hit)) << each.where;

        Tap(screen);

        for (const char* button : buttons) {
            const int rise = clickCounts[button] - before.at(button);
            EXPECT_EQ(rise, std::string(button) == each.clicked ? 1 : 0) << each.where << ": " << button;
        }
    }
}

// The release point (270, 100) is (540, 200) in canvas units, between Glass and Locked, where only
// Back lies. Panel had the press without the release and Back the release without the press, so
// neither counts a click.
TEST_F(UiEvents, AClickNeedsDownAndUpOverTheSameButton) {
    Load(HitScene());
    int& panel = CountClicks("Canvas/Panel");
    int& back = CountClicks("Canvas/Back");
    auto* button = Object("Canvas/Panel")->GetComponent<UiButton>();

    Frame([&] { Input::OnMouseButton(true, CenterOf("Canvas/Panel")); });
    EXPECT_TRUE(button->IsPressed());
    // Unpressed, the panel's 400 units are exactly 200 pixels wide.
    EXPECT_LT(Rect("Canvas/Panel").ScreenRect().Size().x, 200.0f) << "a pressed button draws smaller";
    Frame([&] { Input::OnMouseMove({270, 100}); });
    EXPECT_FALSE(button->IsPressed()) << "the pointer left it";
    Frame([&] { Input::OnMouseButton(false, {270, 100}); });

    EXPECT_EQ(panel, 0);
    EXPECT_EQ(back, 0);
}

TEST_F(UiEvents, ThePointerOverTheInterfaceIsKnownInTheFrameOfTheTap) {
    json panel = Element("Panel", At(340, 760, 400, 400), {kImage});
    panel["active"] = false;
    Load(CanvasScene({Element("Button", At(0, 0, 400, 400), {kImage, kButton}), panel}));

    // Before any component of this frame has run: the event system has not seen the press yet.
    Input::BeginFrame();
    // The steps of Frame() are written out here so that the question can be asked between the
    // input and SceneManager::Update().
    Input::OnMouseButton(true, {100, 100});
    Time::Advance(1.0f / 60.0f);
    EXPECT_TRUE(Input::IsPointerOverInterface());
    SceneManager::Update();
    Frame([] { Input::OnMouseButton(false, {100, 100}); });

    Input::BeginFrame();
    Input::OnMouseButton(true, {270, 480});
    Time::Advance(1.0f / 60.0f);
    EXPECT_FALSE(Input::IsPointerOverInterface()) << "nothing there";
    // The point (270, 480) is the centre of Panel, which has an image and no button. No update
    // runs between the two questions, so the answer has to follow the activation itself.
    Object("Canvas/Panel")->SetActive(true);
    EXPECT_TRUE(Input::IsPointerOverInterface()) << "a panel shown in this frame counts at once";
}

// A 600 × 600 viewport in the middle of the screen with a column of ten 200-unit buttons.
std::string ListScene(const char* movement) {
    json items = json::array();
    for (int i = 0; i < 10; ++i) {
        items.push_back(Element("Item" + std::to_string(i), {{"sizeDelta", {600, 200}}}, {kImage, kButton}));
    }
    // Anchored and pivoted at the viewport's top edge, the content has anchoredPosition.y 0 at the
    // top and a growing value as it scrolls up. Its height comes from fitContent: ten items of 200
    // make 2000, against a viewport of 600.
    json content = Element("Content", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 0}}},
                           {{{"type", "UiLayoutGroup"}, {"direction", "Vertical"}, {"fitContent", true},
                             {"controlChildWidth", true}}},
                           items);
    json list = {{"type", "UiScrollList"}, {"content", "Canvas/List/Content"}, {"movementType", movement}};
    return CanvasScene({Element("List", {{"sizeDelta", {600, 600}}}, {kImage, list}, {content})});
}

// The three drags build on each other: the first must leave the content at 0 so that `start` is
// still over Item0 for the second, and the third pulls back what the second scrolled.
TEST_F(UiEvents, ADragInAScrollListScrollsInsteadOfClicking) {
    Load(ListScene("Clamped"));
    int& first = CountClicks("Canvas/List/Content/Item0");
    UiRect& content = Rect("Canvas/List/Content");
    EXPECT_NEAR(content.CanvasRect().Size().y, 2000, 0.01f) << "the content fits its column";

    const glm::vec2 start = CenterOf("Canvas/List/Content/Item0");
    Drag(start, start + glm::vec2(0, 5));
    EXPECT_EQ(first, 1) << "a small movement is still a click";
    EXPECT_NEAR(content.anchoredPosition.y, 0, 0.01f);

    Drag(start, start + glm::vec2(0, 150));
    EXPECT_EQ(first, 1) << "a drag is not a click";
    EXPECT_GE(content.anchoredPosition.y, 299.0f) << "the content followed the finger (150 px = 300 units)";

    // 400 pixels down are 800 units, well past the roughly 300 scrolled before, so the list has to
    // stop at its top edge. The 60 frames give it one second to settle.
    Drag(start, start + glm::vec2(0, -400));
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content.anchoredPosition.y, 0, 0.01f) << "clamped at the top";
    EXPECT_NEAR(Object("Canvas/List")->GetComponent<UiScrollList>()->NormalizedPosition().y, 1, 0.001f);
}

TEST_F(UiEvents, AnElasticListSpringsBackAndItsHiddenPartIsNotHit) {
    Load(ListScene("Elastic"));
    UiRect& content = Rect("Canvas/List/Content");
    const glm::vec2 center = CenterOf("Canvas/List");

    Drag(center, center + glm::vec2(0, -100));
    EXPECT_LT(content.anchoredPosition.y, -10.0f) << "pulled past the top";
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content.anchoredPosition.y, 0, 0.5f) << "back at the top a second later";

    // Item5's centre is 1100 units below the viewport's top, at 80 pixels on the screen, while the
    // viewport ends at 330. The point is on the screen and inside the item, so only clipping can
    // make the raycast miss.
    const glm::vec2 belowViewport = CenterOf("Canvas/List/Content/Item5");
    EXPECT_LT(belowViewport.y, Rect("Canvas/List").ScreenRect().min.y);
    EXPECT_EQ(UiEventSystem::RaycastTopmost(belowViewport), nullptr) << "clipped away";
}

}  // namespace
}  // namespace bw::ui_testing
