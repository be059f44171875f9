/*
 * Creates a window and renderer in static members once per suite, and lets the suite's tests draw
 * through that one pair. SetUp skips a test when there is no window, fails it when the renderer
 * did not start, and otherwise binds the window's target and begins a frame. Render must run
 * before PixelAt, because it fills the pixel buffer that PixelAt indexes.
 */
#pragma once
// One offscreen window and renderer shared by a test suite (a GL context is slow to make).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"

namespace bw {

struct Rgba {
    int r, g, b, a;
};

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    static void SetUpTestSuite() {
        WindowOptions options;
        options.mode = WindowMode::Offscreen;
        options.width = kWidth;
        options.height = kHeight;
        window = Window::Create(options, &createError).release();
        if (window != nullptr) {
            renderer = new Renderer();
            if (!renderer->Init(&createError)) {
                delete renderer;
                renderer = nullptr;
            }
        }
    }

    static void TearDownTestSuite() {
        // The renderer goes first, while the window it draws into still exists. Both pointers
        // return to null because the statics outlive the suite.
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
    }

    void SetUp() override {
        if (window == nullptr) {
            GTEST_SKIP() << "no offscreen GL context can be created: " << createError;
        }
        // A null renderer beside a live window means Init failed, which counts as a failure rather
        // than a skip.
        ASSERT_NE(renderer, nullptr) << createError;
        window->BindFrameTarget();
        renderer->BeginFrame(kWidth, kHeight);
    }

    // Draws one frame and reads it back.
    void Render(const RenderCamera& camera, const DirectionalLight& light,
                const std::vector<RenderInstance>& instances) {
        renderer->BeginFrame(kWidth, kHeight);
        renderer->Draw(camera, light, instances);
        window->ReadPixels(pixels);
    }

    // x to the right, y down from the top row.
    Rgba PixelAt(int x, int y) const {
        // Four bytes per pixel: x 10, y 2 gives (2 * 160 + 10) * 4 = 1320.
        size_t offset = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[offset], pixels[offset + 1], pixels[offset + 2], pixels[offset + 3]};
    }

    static inline Window* window = nullptr;
    static inline Renderer* renderer = nullptr;
    static inline std::string createError;
    std::vector<uint8_t> pixels;
};

}  // namespace bw
