/*
 * Pushes made-up SDL events into the queue, pumps them through an offscreen window and checks what
 * comes out: lifecycle callbacks, pointer, touch and key state in Input, and the reported screen
 * size. Most tests share a fixture that makes a fresh 540 x 960 window, resets Input and skips
 * when there is no GL context. The last tests manage windows of their own, to see creation fail
 * without a display and the screen size fall back to its nominal value.
 */
#include "engine/platform/window.h"
#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"

namespace bw {

namespace {

using testing::ScopedEnvironment;

// Returns null on failure; the reason goes to error, which may be left null by callers that don't
// need it.
std::unique_ptr<Window> MakeOffscreen(int width = 540, int height = 960, std::string* error = nullptr) {
    WindowOptions options;
    options.mode = WindowMode::Offscreen;
    options.width = width;
    options.height = height;
    return Window::Create(options, error);
}

// Counts the callbacks that a window fires while pumping. The handlers capture this, so a
// Lifecycle has to stay where it was constructed: a copy's handlers would still count into the
// first object.
struct Lifecycle {
    int paused = 0;
    int resumed = 0;
    int quit = 0;
    std::optional<glm::ivec2> resized;
    PlatformEvents events;

    Lifecycle() {
        events.onPaused = [this] { ++paused; };
        events.onResumed = [this] { ++resumed; };
        events.onQuit = [this] { ++quit; };
        events.onResized = [this](glm::ivec2 size) { resized = size; };
    }
};

// The event carries the SDL id of the given window, so it is addressed to that window and not just
// to the application.
void PushWindowEvent(const Window& window, Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window.SdlWindow());
    event.window.event = kind;
    SDL_PushEvent(&event);
}

void PushEventOfType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y growing downwards from the
// top.
void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    SDL_PushEvent(&event);
}

// Unlike fingers, x and y are in window coordinates from the top-left. The which argument is the
// mouse's id; SDL_TOUCH_MOUSEID there marks an event that SDL derived from a touch.
void PushMouseButton(Uint32 type, int x, int y, Uint32 which) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// Only the scancode, the key's place on the keyboard, is filled in; the layout-dependent key code
// stays zero.
void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

// Sets environment variables (null: unset) for one scope and puts the old values back.

}  // namespace

class WindowTest : public ::testing::Test {
protected:
    // One frame's worth of events.
    bool Pump(const Lifecycle& lifecycle) {
        // Input's frame starts before the events are pumped, so the presses, releases and touch
        // phases a test reads afterwards belong to this pump. The result is PumpEvents' own: false
        // once the window is quitting.
        Input::BeginFrame();
        return window->PumpEvents(lifecycle.events);
    }

    void SetUp() override {
        std::string error;
        window = MakeOffscreen(540, 960, &error);
        if (!window) {
            GTEST_SKIP() << "no offscreen GL context can be created: " << error;
        }
        // Input is static and outlives the window, so keys or touches left over from an earlier
        // test are cleared here.
        Input::Reset();
    }

    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OffscreenIsPortraitWithMultisampling) {
    EXPECT_EQ(window->Mode(), WindowMode::Offscreen);
    EXPECT_EQ(window->WindowSize(), glm::ivec2(540, 960));
    EXPECT_EQ(window->DrawableSize(), glm::ivec2(540, 960));
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(540, 960));
    EXPECT_GE(window->MsaaSamples(), 0);
    EXPECT_EQ(window->ReadPixels().size(), 540u * 960u * 4u);
}

// Losing focus and being minimised both pause, but together they count once. Coming back needs
// both undone: focus lost, minimised, restored gives 1 pause and 0 resumes, and only a following
// focus gain makes it 1 and 1.
TEST_F(WindowTest, LifecycleEventsReportPauseResumeOnce) {
    struct Case {
        const char* name;
        std::vector<Uint8> windowEvents;
        int paused;
        int resumed;
    };
    const Case cases[] = {
        {"focus lost then minimised", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, 1, 0},
        {"minimised and restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, 1, 1},
        {"restored while still unfocused",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, 1, 0},
        {"away and back",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
         1, 1},
        {"focus gained while running", {SDL_WINDOWEVENT_FOCUS_GAINED}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether the window is paused is kept in the window, so each case gets a new one. The
        // assignment destroys the old window only after the new one has been created.
        window = MakeOffscreen();
        ASSERT_TRUE(window);
        Lifecycle lifecycle;
        for (Uint8 kind : c.windowEvents) {
            PushWindowEvent(*window, kind);
        }
        EXPECT_TRUE(Pump(lifecycle));
        EXPECT_EQ(lifecycle.paused, c.paused);
        EXPECT_EQ(lifecycle.resumed, c.resumed);
        EXPECT_EQ(window->IsPaused(), c.paused > c.resumed);
    }
}

// The pair of background events makes a single pause. On the way back the first event,
// WILLENTERFOREGROUND, does not resume yet, so the two are pumped apart to see which one does.
TEST_F(WindowTest, MobileLifecycleMapsToPauseAndResume) {
    Lifecycle lifecycle;
    PushEventOfType(SDL_APP_WILLENTERBACKGROUND);
    PushEventOfType(SDL_APP_DIDENTERBACKGROUND);
    Pump(lifecycle);
    EXPECT_EQ(lifecycle.paused, 1);

    PushEventOfType(SDL_APP_WILLENTERFOREGROUND);
    Pump(lifecycle);
    EXPECT_EQ(lifecycle.resumed, 0) << "resumed only once the app is in the foreground";
    PushEventOfType(SDL_APP_DIDENTERFOREGROUND);
    Pump(lifecycle);
    EXPECT_EQ(lifecycle.resumed, 1);
}

TEST_F(WindowTest, ClosingQuitsOnce) {
    // The plus signs turn the captureless lambdas into plain function pointers; without them each
    // would have its own type and the braced list could not be looped over.
    for (auto push : {+[](const Window& w) { PushWindowEvent(w, SDL_WINDOWEVENT_CLOSE); },
                      +[](const Window&) { PushEventOfType(SDL_QUIT); },
                      +[](const Window&) { PushEventOfType(SDL_APP_TERMINATING); }}) {
        window = MakeOffscreen();
        ASSERT_TRUE(window);
        Lifecycle lifecycle;
        push(*window);
        // A second request in the same queue must not fire onQuit again. The second Pump below has
        // no new quit event, yet still returns false, because quitting is lasting.
        PushEventOfType(SDL_QUIT);
        EXPECT_FALSE(Pump(lifecycle));
        EXPECT_FALSE(Pump(lifecycle));
        EXPECT_EQ(lifecycle.quit, 1);
        EXPECT_TRUE(window->IsQuitting());
    }
}

// SDL counts y from the top and Input from the bottom: a click at y 10 in a window 960 high
// arrives as 960 - 10 = 950. The finger at (0.25, 0.75) lands at x 0.25 * 540 = 135 and y 960 -
// 720 = 240.
TEST_F(WindowTest, MouseAndTouchReachInputFromTheBottomLeft) {
    Lifecycle lifecycle;
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 10, 0);
    Pump(lifecycle);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(100, 950));

    PushMouseButton(SDL_MOUSEBUTTONUP, 100, 10, 0);
    Pump(lifecycle);
    EXPECT_TRUE(Input::GetPointerUp());

    // A finger, and the mouse event SDL makes from it: one touch, pointer down once.
    PushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    // This is the same spot as the finger, in window coordinates: 0.25 * 540 = 135 and 0.75 * 960
    // = 720.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID);
    Pump(lifecycle);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).id, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(135, 240));
    EXPECT_TRUE(Input::GetPointerDown());

    PushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    Pump(lifecycle);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(270, 480));

    PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    PushMouseButton(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID);
    Pump(lifecycle);
    // A lifted finger is still listed in the frame it ends, so its last phase can be read.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetPointerUp());
}

TEST_F(WindowTest, KeysReachInputByTheirPlace) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_GRAVE, Key::Backquote}, {SDL_SCANCODE_F1, Key::F1},   {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_A, Key::A},             {SDL_SCANCODE_Z, Key::Z},     {SDL_SCANCODE_0, Key::Num0},
        {SDL_SCANCODE_9, Key::Num9},          {SDL_SCANCODE_LEFT, Key::LeftArrow}, {SDL_SCANCODE_RETURN, Key::Enter},
    };
    Lifecycle lifecycle;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyName(c.key)));
        // Press and release are pumped in separate frames, so each edge is checked in the frame it
        // happens.
        PushKey(SDL_KEYDOWN, c.scancode);
        Pump(lifecycle);
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        PushKey(SDL_KEYUP, c.scancode);
        Pump(lifecycle);
        EXPECT_TRUE(Input::GetKeyUp(c.key));
    }
}

TEST_F(WindowTest, ResizingResizesTheFrameAndTheScreen) {
    Lifecycle lifecycle;
    // SDL queues the size change as a window event, so the callback, the screen size and the
    // frame's pixels are checked after a pump.
    SDL_SetWindowSize(window->SdlWindow(), 300, 400);
    Pump(lifecycle);

    ASSERT_TRUE(lifecycle.resized.has_value());
    EXPECT_EQ(*lifecycle.resized, glm::ivec2(300, 400));
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(300, 400));
    EXPECT_EQ(window->ReadPixels().size(), 300u * 400u * 4u);
}

TEST(WindowWithoutDisplay, WindowedModeFailsWithAReason) {
    // No X11 or Wayland display: creation fails cleanly, whether SDL is told which window
    // system to use or falls back to one that shows nothing.
    struct Case {
        const char* name;
        const char* videoDriver;
        const char* display;
    };
    const Case cases[] = {
        {"an X11 display that is not there", "x11", ":97"},
        {"no display at all", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value unsets the variable, so SDL is left to choose a driver in the second case.
        // The old values return at the end of each pass.
        ScopedEnvironment environment(
            {{"SDL_VIDEODRIVER", c.videoDriver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", nullptr}});
        std::string error;
        std::unique_ptr<Window> window = Window::Create(WindowOptions{}, &error);

        EXPECT_EQ(window, nullptr);
        EXPECT_NE(error.find("no display"), std::string::npos) << error;
        // A failed creation must not leave a window's size behind as the screen size.
        EXPECT_EQ(PlatformServices::ScreenSize(), PlatformServices::kNominalScreenSize);
    }
}

// The inner block destroys the window before the last check, which is what brings the nominal size
// back.
TEST(WindowWithoutDisplay, ScreenSizeIsNominalWithNoWindow) {
    {
        std::unique_ptr<Window> window = MakeOffscreen(200, 300);
        if (!window) {
            GTEST_SKIP() << "no offscreen GL context";
        }
        EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(200, 300));
    }
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(540, 960));
}

}  // namespace bw
