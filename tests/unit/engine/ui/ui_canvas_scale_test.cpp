// How a canvas designed at 1080 × 1920 scales to the screen.

#include <gtest/gtest.h>

#include "engine/ui/ui_canvas.h"

namespace bw {
namespace {

TEST(UiCanvasScale, ScaleFollowsTheScreenByMode) {
    struct Case {
        glm::ivec2 screen;
        UiScaleMode mode;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, UiScaleMode::Expand, 0, 0.5f},
        {{1080, 1920}, UiScaleMode::Expand, 0, 1.0f},
        {{1920, 1080}, UiScaleMode::Expand, 0, 0.5625f},          // the height decides
        {{1080, 2400}, UiScaleMode::Expand, 0, 1.0f},              // a tall phone: the width decides
        {{1920, 1080}, UiScaleMode::MatchWidthOrHeight, 0, 1.77778f},
        {{1920, 1080}, UiScaleMode::MatchWidthOrHeight, 1, 0.5625f},
        {{1920, 1080}, UiScaleMode::MatchWidthOrHeight, 0.5f, 1.0f},  // halfway in log space
    };
    UiCanvas canvas;
    for (const Case& each : cases) {
        UiCanvas::SetScreenSize(each.screen);
        canvas.scaleMode = each.mode;
        canvas.match = each.match;
        EXPECT_NEAR(canvas.ScaleFactor(), each.scale, 1e-4f) << each.screen.x << "x" << each.screen.y;
        EXPECT_NEAR(canvas.CanvasSize().x * canvas.ScaleFactor(), each.screen.x, 0.01f);
    }
    // The same screen with another design size: the scale is worked out again, not kept.
    UiCanvas::SetScreenSize({1080, 1920});
    canvas.scaleMode = UiScaleMode::Expand;
    EXPECT_NEAR(canvas.ScaleFactor(), 1.0f, 1e-4f);
    canvas.referenceResolution = {540.0f, 960.0f};
    EXPECT_NEAR(canvas.ScaleFactor(), 2.0f, 1e-4f);
    UiCanvas::ResetScreenSize();
}

}  // namespace
}  // namespace bw
