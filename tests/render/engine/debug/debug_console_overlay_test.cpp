/*
 * Draws the debug console over an empty green scene and counts the pixels that are no longer green
 * to tell whether it is on screen. The toggling tests skip the drawing: they push SDL events, let
 * the window pump them and ask the console whether it is visible. The console is reached through
 * static calls, so each test starts from hidden and leaves it hidden again.
 */
#include "engine/debug/debug_console.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "tests/render/offscreen_fixture.h"

namespace bw {

namespace {

void PushKeyDown(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void PushFinger(Uint32 type, SDL_FingerID id, Uint32 milliseconds) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.timestamp = milliseconds;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = 0.3f + 0.1f * static_cast<float>(id);
    event.tfinger.y = 0.5f;
    SDL_PushEvent(&event);
}

}  // namespace

class DebugConsoleOverlay : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Attaching needs the window that the base SetUp makes, hence the early return above when
        // that was skipped.
        ASSERT_TRUE(DebugConsole::Attach(*window));
    }
    // GoogleTest runs TearDown after a skipped SetUp too, so Detach is also called with nothing
    // attached.
    void TearDown() override { DebugConsole::Detach(); }

    // The scene with the console drawn over it when it is visible.
    void RenderFrame() {
        RenderCamera camera = RenderCamera::Orthographic(1, 1, 0.1f, 10, {0, 0, 1}, {0, 0, 0});
        camera.clearColor = {0, 1, 0, 1};
        renderer->BeginFrame(kWidth, kHeight);
        renderer->Draw(camera, DirectionalLight{}, {});
        DebugConsole::Draw();
        window->ReadPixels(pixels);
    }

    // The scene has no instances, so a pixel that is not exactly the clear colour was painted by
    // the console.
    int NonGreenPixels() const {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                Rgba p = PixelAt(x, y);
                count += !(p.r == 0 && p.g == 255 && p.b == 0);
            }
        }
        return count;
    }

    PlatformEvents events;
};

TEST_F(DebugConsoleOverlay, DrawsOverTheGameOnlyWhileVisible) {
    Log::Info("a line for the log view");
    DebugConsole::AddAction("Level up", [] {});

    RenderFrame();
    EXPECT_EQ(NonGreenPixels(), 0);

    DebugConsole::Show(true);
    RenderFrame();
    RenderFrame();  // ImGui lays a new window out in its first frame
    EXPECT_GT(NonGreenPixels(), kWidth * kHeight / 4);
    Rgba corner = PixelAt(kWidth - 1, kHeight - 1);  // below the console's window
    EXPECT_EQ(corner.g, 255);
    EXPECT_EQ(corner.r, 0);

    DebugConsole::Show(false);
    RenderFrame();
    EXPECT_EQ(NonGreenPixels(), 0);
    // Actions are registered by name outside the fixture's own members, so the test takes its own
    // one back.
    DebugConsole::RemoveAction("Level up");
}

TEST_F(DebugConsoleOverlay, TogglesWithBackquoteAndF1) {
    ASSERT_FALSE(DebugConsole::IsVisible());
    PushKeyDown(SDL_SCANCODE_GRAVE);
    window->PumpEvents(events);
    EXPECT_TRUE(DebugConsole::IsVisible());
    PushKeyDown(SDL_SCANCODE_F1);
    window->PumpEvents(events);
    EXPECT_FALSE(DebugConsole::IsVisible());
}

TEST_F(DebugConsoleOverlay, TogglesWithAThreeFingerTap) {
    // All three fingers go down before the first is lifted, so they are held together.
    for (SDL_FingerID id : {1, 2, 3}) {
        PushFinger(SDL_FINGERDOWN, id, 1000 + static_cast<Uint32>(id) * 20);
    }
    for (SDL_FingerID id : {1, 2, 3}) {
        PushFinger(SDL_FINGERUP, id, 1150 + static_cast<Uint32>(id) * 20);
    }
    window->PumpEvents(events);
    EXPECT_TRUE(DebugConsole::IsVisible());
    DebugConsole::Show(false);
}

}  // namespace bw
