// What of a multisampled picture is resolved when overlays hide parts of it: the rectangles
// outside what is hidden cover every other pixel exactly once, and a hidden rectangle that
// would cut them into too many is not left out.

#include <memory>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/render/gl_framebuffer.h"

namespace bw {
namespace {

// How many of rects cover each pixel of a width × height area.
std::vector<int> Coverage(int width, int height, const std::vector<glm::ivec4>& rects) {
    std::vector<int> count(static_cast<size_t>(width * height), 0);
    for (const glm::ivec4& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.w; ++y) {
            for (int x = rect.x; x < rect.x + rect.z; ++x) {
                if (x >= 0 && x < width && y >= 0 && y < height) {
                    ++count[static_cast<size_t>(y * width + x)];
                }
            }
        }
    }
    return count;
}

bool Inside(const glm::ivec4& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.z && y >= rect.y && y < rect.y + rect.w;
}

TEST(PartialResolve, TheRectsOutsideCoverEveryPixelNotHiddenExactlyOnce) {
    constexpr int kWidth = 30;
    constexpr int kHeight = 20;
    struct Case {
        const char* what;
        std::vector<glm::ivec4> hidden;
    };
    const Case cases[] = {
        {"nothing hidden", {}},
        {"a band along the bottom", {{0, 0, 30, 4}}},
        {"a panel in the middle", {{5, 6, 20, 8}}},
        {"overlapping panels", {{5, 6, 20, 8}, {10, 2, 6, 15}}},
        {"one past the edges", {{-5, -5, 12, 40}}},
        {"the whole area", {{0, 0, 30, 20}}},
        {"an empty rectangle", {{3, 3, 0, 5}}},
    };
    for (const Case& each : cases) {
        std::vector<glm::ivec4> rects;
        RectsOutside({0, 0, kWidth, kHeight}, each.hidden, 12, rects);
        EXPECT_LE(rects.size(), 12u) << each.what;
        const std::vector<int> count = Coverage(kWidth, kHeight, rects);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                bool hidden = false;
                for (const glm::ivec4& rect : each.hidden) hidden = hidden || Inside(rect, x, y);
                ASSERT_EQ(count[static_cast<size_t>(y * kWidth + x)], hidden ? 0 : 1)
                    << each.what << " at " << x << ", " << y;
            }
        }
    }
}

TEST(PartialResolve, AHiddenRectThatWouldCutTooManyPiecesIsResolvedAnyway) {
    // Two panels need up to eight pieces around them; with room for four the smaller stays.
    const std::vector<glm::ivec4> hidden = {{2, 2, 20, 10}, {25, 14, 3, 3}};
    std::vector<glm::ivec4> rects;
    RectsOutside({0, 0, 30, 20}, hidden, 4, rects);
    ASSERT_LE(rects.size(), 4u);
    const std::vector<int> count = Coverage(30, 20, rects);
    EXPECT_EQ(count[5 * 30 + 5], 0) << "the larger panel is left out";
    EXPECT_EQ(count[15 * 30 + 26], 1) << "the smaller one is resolved";
}

// On a real multisampled target: the scene shows everywhere but under what is hidden, which
// keeps what the overlay target held (here: what an opaque overlay would paint over anyway).
TEST(PartialResolve, TheOverlayTargetShowsTheSceneOutsideWhatIsHidden) {
    WindowOptions options;
    options.mode = WindowMode::Offscreen;
    options.width = 64;
    options.height = 48;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(options, &error);
    if (!window) {
        GTEST_SKIP() << "no offscreen window: " << error;
    }
    if (window->MsaaSamples() <= 1) {
        GTEST_SKIP() << "no multisampling";
    }
    // The overlay target blue, then a red scene.
    window->BindOverlayTarget();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window->BindFrameTarget();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const std::vector<glm::ivec4> hidden = {{10, 8, 20, 16}};
    window->BindOverlayTarget(hidden);
    const std::vector<uint8_t> rgba = window->ReadPixels();
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const size_t at = (static_cast<size_t>(47 - y) * 64 + x) * 4;  // rows come top first
            const bool underHidden = Inside(hidden[0], x, y);
            ASSERT_EQ(rgba[at], underHidden ? 0 : 255) << x << ", " << y;
            ASSERT_EQ(rgba[at + 2], underHidden ? 255 : 0) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace bw
