// The interface drawn offscreen over a black scene: plain panels, a label, a half-filled bar,
// a quarter pie, an opacity group, a nine-sliced rounded panel and a camera's image end up as
// the expected pixels. Also writes /tmp/ui_demo.png to look at.

#include <cstdlib>
#include <memory>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_sprites.h"
#include "engine/ui/ui_text.h"
#include "tests/render/offscreen_fixture.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

// Half the 1080 x 1920 canvas in both directions, which is why At halves its coordinates and the
// scans below step by 2 units to visit one pixel at a time.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// One window and one renderer serve the whole suite. A test loads a scene, calls Render to draw it
// and fill pixels, then looks at the result through At; changes to a component show up in pixels
// only after another Render.
class UiRender : public UiSceneTest {
protected:
    static void SetUpTestSuite() {
        WindowOptions options;
        options.mode = WindowMode::Offscreen;
        options.width = kWidth;
        options.height = kHeight;
        window = Window::Create(options, &createError).release();
        if (window) {
            renderer = new Renderer();
            // On failure the window stays until TearDownTestSuite, but the null renderer makes
            // SetUp skip the tests, with the reason left in createError.
            if (!renderer->Init(&createError)) {
                delete renderer;
                renderer = nullptr;
            }
        }
    }
    static void TearDownTestSuite() {
        // GL objects must be released while their context exists, so the interface's go first,
        // then the renderer, and the window last.
        UiRenderer::Get().ReleaseGl();
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!window || !renderer) {
            GTEST_SKIP() << "no offscreen GL context can be made: " << createError;
        }
        UiSceneTest::SetUp();
    }

    // A black scene with the interface over it, read back.
    void Render() {
        RenderCamera camera = RenderCamera::Orthographic(1, 1, 0.1f, 10, {0, 0, 1}, {0, 0, 0});
        camera.clearColor = {0, 0, 0, 1};
        // The order matters: the scene pass clears the target to black, the interface is blended
        // over it, and the read-back comes after both.
        window->BindFrameTarget();
        renderer->BeginFrame(kWidth, kHeight);
        renderer->Draw(camera, DirectionalLight{}, {});
        ASSERT_TRUE(UiRenderer::Get().Draw({kWidth, kHeight}));
        window->ReadPixels(pixels);
    }

    // The pixel at a canvas point (canvas units, y up; the screen is half the canvas).
    Rgba At(float x, float y) const {
        // The read-back has its top row first while canvas y points up, so the row is flipped.
        // At(130, 1330) gives column 65 and row 959 - 665 = 294. There is no bounds check: x must
        // stay within 0 to below 1080 and y within 0 to below 1920.
        const int column = static_cast<int>(x * 0.5f);
        const int row = kHeight - 1 - static_cast<int>(y * 0.5f);
        const size_t offset = (static_cast<size_t>(row) * kWidth + static_cast<size_t>(column)) * 4;
        return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
    }

    static inline Window* window = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline std::string createError;
    std::vector<uint8_t> pixels;
};

// Alpha is not compared. The default tolerance of 3 leaves room for rounding in blending.
void ExpectColor(const Rgba& got, int r, int g, int b, const char* what, int tolerance = 3) {
    EXPECT_NEAR(got.r, r, tolerance) << what;
    EXPECT_NEAR(got.g, g, tolerance) << what;
    EXPECT_NEAR(got.b, b, tolerance) << what;
}

// Placed by the lower-left corner, canvas units.
json Box(float x, float y, float width, float height) {
    // With both anchors and the pivot at the parent's lower-left corner, anchoredPosition is that
    // corner's position and sizeDelta is the plain size.
    return {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}, {"anchoredPosition", {x, y}},
            {"sizeDelta", {width, height}}};
}

// Anchors at opposite corners with no size difference make the element exactly as large as its
// parent.
const json kStretch = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};

json Image(json fields) {
    fields["type"] = "UiImage";
    return fields;
}

// The points sampled in ACanvasMakesTheExpectedPixels are worked out from these boxes, so moving
// an element means moving its samples too. The fillImage paths must follow the element names, with
// Canvas as the root.
std::string DemoScene() {
    return CanvasScene({
        Element("Panel", Box(100, 1300, 880, 500), {Image({{"color", "#3B7DDD"}})},
                {Element("Label", kStretch,
                         {{{"type", "UiText"}, {"text", "12.5K"}, {"fontSize", 200}, {"color", "#FFFFFF"},
                           {"outlineWidth", 6}, {"outlineColor", "#000000"}}})}),
        Element("Bar", Box(100, 1000, 880, 100),
                {Image({{"color", "#202020"}}), {{"type", "UiProgressBar"}, {"value", 0.5}, {"fillImage", "Canvas/Bar/Fill"}}},
                {Element("Fill", kStretch, {Image({{"color", "#F2C230"}, {"imageType", "Filled"}})})}),
        Element("Pie", Box(100, 600, 200, 200),
                {Image({{"color", "#E5483C"}, {"imageType", "Filled"}, {"fillMethod", "Radial360"}, {"fillOrigin", 2},
                        {"fillAmount", 0.25}})}),
        Element("Faded", Box(400, 600, 200, 200), {{{"type", "UiCanvasGroup"}, {"alpha", 0.5}}, Image({{"color", "#FFFFFF"}})}),
        Element("Rounded", Box(700, 600, 280, 200), {Image({{"sprite", "panel"}, {"imageType", "Sliced"}})}),
        Element("Camera", Box(100, 300, 200, 200), {{{"type", "UiRawImage"}}}),
        // To look at in the picture: a sliced button with a shrunk label and an icon, a pill bar.
        Element("Buy", Box(400, 300, 580, 160), {Image({{"sprite", "button"}, {"imageType", "Sliced"}, {"color", "#E5483C"}})},
                {Element("Icon", Box(20, 20, 120, 120), {Image({{"sprite", "icon_beam"}, {"preserveAspect", true}})}),
                 Element("Text", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-180, -20}}, {"anchoredPosition", {70, 0}}},
                         {{{"type", "UiText"}, {"text", "Worker Number 12 (a long label)"}, {"fontSize", 60}, {"bestFit", true},
                           {"minFontSize", 20}}})}),
        Element("Track", Box(100, 100, 880, 80), {Image({{"sprite", "bar_back"}, {"imageType", "Sliced"}, {"color", "#404040"}}),
                                                  {{"type", "UiProgressBar"}, {"value", 0.7}, {"fillImage", "Canvas/Track/Fill"}}},
                {Element("Fill", kStretch, {Image({{"sprite", "bar_fill"}, {"imageType", "Sliced"}, {"color", "#3B7DDD"}})})}),
    });
}

TEST_F(UiRender, ACanvasMakesTheExpectedPixels) {
    Load(DemoScene());
    // The texture stands in for a camera's picture. It is filled with magenta, a colour used
    // nowhere else in the scene, before Render binds the window's own target again.
    auto image = RenderTexture::Create(8, 8, 0);
    ASSERT_TRUE(image->BindForDrawing());
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Object("Canvas/Camera")->GetComponent<UiRawImage>()->texture = image;

    Render();
    std::string error;
    // Written ahead of the colour checks, so the picture is there to look at when one of them
    // fails.
    EXPECT_TRUE(WritePng("/tmp/ui_demo.png", kWidth, kHeight, pixels, &error)) << error;

    ExpectColor(At(130, 1330), 0x3B, 0x7D, 0xDD, "panel");
    int letterPixels = 0;
    for (float y = 1300; y < 1800; y += 2) {
        for (float x = 100; x < 980; x += 2) {
            const Rgba p = At(x, y);
            // White needs all three channels above 220; the panel's own red is 0x3B = 59, so its
            // plain area adds nothing.
            letterPixels += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    EXPECT_GT(letterPixels, 1000) << "white letters on the panel";

    // The bar runs from 100 to 980, so a value of 0.5 ends the fill at 100 + 440 = 540; the two
    // samples lie well to either side.
    ExpectColor(At(300, 1050), 0xF2, 0xC2, 0x30, "filled half of the bar");
    ExpectColor(At(800, 1050), 0x20, 0x20, 0x20, "empty half of the bar");

    // The pie's centre is (200, 700), and the three samples sit 50 units from it on both axes, one
    // per quadrant. A wrong origin or direction would light a different quadrant.
    ExpectColor(At(250, 750), 0xE5, 0x48, 0x3C, "the pie's quarter from the top, clockwise");
    ExpectColor(At(150, 750), 0, 0, 0, "upper left of the pie");
    ExpectColor(At(250, 650), 0, 0, 0, "lower right of the pie");

    ExpectColor(At(500, 700), 128, 128, 128, "white at half opacity over black", 4);

    // These checks apply only when the sprite library has the panel sprite. The corner sample is
    // one pixel in from (700, 600), and its wide tolerance allows for a smoothed edge.
    if (SpriteLibrary::Get().Find("panel")) {
        const Rgba middle = At(840, 700);
        EXPECT_GT(middle.r, 200) << "the rounded panel's middle";
        ExpectColor(At(702, 602), 0, 0, 0, "the rounded panel's corner is cut off", 24);
    }

    ExpectColor(At(200, 400), 255, 0, 255, "the camera's image");
    EXPECT_GE(UiRenderer::Get().DrawCallsLastFrame(), 1);
    EXPECT_LE(UiRenderer::Get().DrawList().batches.size(), 4u) << "sprites, glyphs and the camera share few batches";
    EXPECT_LE(UiRenderer::Get().DrawCallsLastFrame(), 12) << "and large plain areas take a few more, drawn unsampled";
}

// Parts hidden under opaque shapes are left out of the draw list and plain or uniform quads are
// cut around what covers them; the cuts leave no gap: under a half-transparent veil, every
// pixel shows the colour of the topmost opaque shape there, never what lies under it.
TEST_F(UiRender, CutsAroundHiddenPartsLeaveNoGaps) {
    // Several edges have odd coordinates and so fall between pixels: the dot's left side at 401 is
    // at 200.5 on screen. Cuts made along such edges are where a gap could show.
    Load(CanvasScene({
        Element("Frame", Box(190, 610, 700, 700), {Image({{"color", "#FF0000"}})}),
        Element("Card", Box(290, 710, 500, 500), {Image({{"sprite", "panel"}, {"imageType", "Sliced"}})}),
        Element("Dot", Box(401, 801, 133, 97), {Image({{"color", "#0000FF"}})}),
        Element("Bar", Box(190, 1001, 700, 51), {Image({{"color", "#00FF00"}})}),
        Element("Veil", Box(190, 610, 700, 700), {Image({{"color", "#FFFFFF80"}})}),
    }));
    Render();

    struct Expected {
        const char* what;
        UiBounds area;  // canvas units
        Rgba colour;
    };
    // The frame ends at 190 + 700 = 890 and 610 + 700 = 1310. The inner card area is the card's
    // box drawn in by 40 units on each side.
    const UiBounds frame{{190, 610}, {890, 1310}};
    const UiBounds cardInside{{330, 750}, {750, 1170}};  // within the rounded corners
    // Listed topmost first, because the scan takes the first shape that contains a point. Colours
    // include the veil: white at 128/255 lifts a channel of 0 to 128 and leaves 255 alone, so red
    // becomes 255, 128, 128.
    const Expected shapes[] = {
        {"bar", {{190, 1001}, {890, 1052}}, {128, 255, 128, 255}},
        {"dot", {{401, 801}, {534, 898}}, {128, 128, 255, 255}},
        {"card", cardInside, {255, 255, 255, 255}},
        {"frame", frame, {255, 128, 128, 255}},
    };
    // A positive margin shrinks the area and a negative one grows it.
    auto inside = [](const UiBounds& area, float x, float y, float margin) {
        return x > area.min.x + margin && x < area.max.x - margin && y > area.min.y + margin && y < area.max.y - margin;
    };
    // Edges are smoothed by the multisampled target: only pixels clear of every edge count.
    auto nearAnEdge = [&](float x, float y) {
        for (const Expected& shape : shapes) {
            // Inside the grown box but not the shrunk one means within 4 units, or 2 pixels, of an
            // edge. For the bar's lower edge at 1001, rows 998 to 1004 are passed over and 1006 is
            // checked.
            if (inside(shape.area, x, y, -4) && !inside(shape.area, x, y, 4)) return true;
        }
        // The whole ring between the card's box, grown by 4, and its inner area is passed over,
        // even where the bar crosses it.
        const bool onCardRim = x > 286 && x < 794 && y > 706 && y < 1214 && !inside(cardInside, x, y, 0);
        return onCardRim;  // the card's rounded, smoothed rim
    };
    int wrong = 0;
    for (float y = frame.min.y; y < frame.max.y; y += 2) {
        for (float x = frame.min.x; x < frame.max.x; x += 2) {
            if (nearAnEdge(x, y)) continue;
            for (const Expected& shape : shapes) {
                if (!inside(shape.area, x, y, 0)) continue;
                const Rgba p = At(x, y);
                const bool right = std::abs(p.r - shape.colour.r) <= 3 && std::abs(p.g - shape.colour.g) <= 3 &&
                                   std::abs(p.b - shape.colour.b) <= 3;
                // The count goes up for each wrong pixel, but only the first five are reported one
                // by one, so a large gap does not flood the log.
                if (!right && wrong++ < 5) {
                    ADD_FAILURE() << shape.what << " at " << x << ", " << y << " is " << int(p.r) << " " << int(p.g) << " " << int(p.b);
                }
                // Shapes further down the list are covered here: a point in the dot also lies in
                // the card and the frame and would fail against their colours.
                break;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Text whose letters were never drawn before adds glyphs to a page after that page reached
// the GPU; the next frame shows the new letters, and what was on screen stays.
TEST_F(UiRender, LettersAddedToAGlyphPageShowOnTheNextFrame) {
    Load(CanvasScene({
        Element("Old", Box(100, 1400, 880, 300), {{{"type", "UiText"}, {"text", "12.5K"}, {"fontSize", 200}, {"color", "#FFFFFF"}}}),
        Element("New", Box(100, 800, 880, 300), {{{"type", "UiText"}, {"text", ""}, {"fontSize", 210}, {"color", "#FFFFFF"}}}),
    }));
    // Counts near-white pixels of the latest Render in a label's box, 880 wide and 300 high, given
    // its lower edge.
    auto whiteIn = [&](float bottom) {
        int white = 0;
        for (float y = bottom; y < bottom + 300; y += 2) {
            for (float x = 100; x < 980; x += 2) {
                const Rgba p = At(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200;
            }
        }
        return white;
    };

    Render();
    const int oldLetters = whiteIn(1400);
    EXPECT_GT(oldLetters, 500);
    // Proves the second box starts out black, so white found there later must come from the new
    // text.
    EXPECT_EQ(whiteIn(800), 0);

    // None of these letters occurs in the first label, so their glyphs have to be added after the
    // first frame was drawn.
    Object("Canvas/New")->GetComponent<UiText>()->text = "QWXZ";
    Render();
    EXPECT_GT(whiteIn(800), 500) << "the new letters";
    // An exact match is fair because the old label did not change; glyphs damaged by the page
    // update would shift the count.
    EXPECT_EQ(whiteIn(1400), oldLetters);
}

}  // namespace
}  // namespace bw::ui_testing
