/*
 * Feeds the static Input state by hand, one event at a time, and reads back what the game would
 * see in a frame. Key, mouse and touch events take effect at once; BeginFrame then drops the press
 * and release flags, the wheel sum and lifted touches, but leaves held keys and fingers alone. The
 * mouse and the first finger drive the same pointer. The state is shared by the whole process, so
 * the fixture resets it around each test, and events meant for a frame must come after its
 * BeginFrame.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

namespace bw {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, PerFrameFlagsLastOneFrame) {
    Input::OnMouseButton(true, {10.0f, 20.0f});
    Input::OnKey(Key::Space, true);
    // Wheel events of one frame add up: 1.0 and 0.5 read as 1.5.
    Input::OnMouseWheel(1.0f);
    Input::OnMouseWheel(0.5f);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_FLOAT_EQ(Input::MouseScrollDelta(), 1.5f);
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(10.0f, 20.0f));

    // Ends the one-frame flags and the wheel sum; the button and the key are still held and keep
    // reading as pressed.
    Input::BeginFrame();
    Input::OnKey(Key::Space, true);  // key repeat: not a new press
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::MouseScrollDelta(), 0.0f);

    Input::BeginFrame();
    Input::OnMouseMove({30.0f, 40.0f});
    Input::OnMouseButton(false, {30.0f, 40.0f});
    Input::OnKey(Key::Space, false);
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(30.0f, 40.0f));

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, ATapBetweenTwoFramesReadsAsDownAndUp) {
    Input::OnTouch(3, TouchPhase::Began, {5.0f, 5.0f});
    // The release does not cancel the press flag, and the lifted touch stays listed as Ended until
    // the next BeginFrame. Code that polls once per frame would otherwise miss a quick tap.
    Input::OnTouch(3, TouchPhase::Ended, {6.0f, 5.0f});
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TheFirstFingerIsThePointer) {
    Input::OnTouch(7, TouchPhase::Began, {10.0f, 20.0f});
    Input::OnTouch(8, TouchPhase::Began, {100.0f, 200.0f});
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).id, 8);

    Input::BeginFrame();
    Input::OnTouch(8, TouchPhase::Moved, {110.0f, 200.0f});
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(10.0f, 20.0f));
    Input::OnTouch(7, TouchPhase::Moved, {12.0f, 20.0f});
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(12.0f, 20.0f));

    Input::BeginFrame();
    Input::OnTouch(7, TouchPhase::Ended, {12.0f, 22.0f});
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());  // finger 8 does not take over
    // Finger 7 has lifted but still counts for this frame; after BeginFrame finger 8 moves up to
    // index 0.
    EXPECT_EQ(Input::TouchCount(), 2);

    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).id, 8);
    Input::OnTouch(9, TouchPhase::Began, {50.0f, 60.0f});  // a new finger does
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(50.0f, 60.0f));
}

TEST_F(InputTest, TouchDeltaIsTheMovementInThisFrame) {
    Input::OnTouch(1, TouchPhase::Began, {0.0f, 0.0f});
    Input::OnTouch(1, TouchPhase::Moved, {2.0f, 0.0f});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);  // began this frame, even if it moved
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(2.0f, 0.0f));

    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0.0f));
    Input::OnTouch(1, TouchPhase::Moved, {5.0f, 4.0f});
    // The delta is measured from where the frame began: (2, 0) to (6, 6) gives (4, 6), not the
    // last step of (1, 2).
    Input::OnTouch(1, TouchPhase::Moved, {6.0f, 6.0f});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(4.0f, 6.0f));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(6.0f, 6.0f));

    Input::OnTouch(2, TouchPhase::Moved, {1.0f, 1.0f});  // never seen to begin: begins now
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::OnTouch(99, TouchPhase::Ended, {1.0f, 1.0f});  // unknown finger lifting: ignored
    EXPECT_EQ(Input::TouchCount(), 2);
    // An index past the end gives a touch with id -1.
    EXPECT_EQ(Input::GetTouch(5).id, -1);
}

TEST_F(InputTest, PointerOverInterfaceAsksTheHook) {
    EXPECT_FALSE(Input::IsPointerOverInterface());
    int askedAbout = 0;
    // The hook captures a local by reference, so it may be asked only while this test body runs.
    Input::SetPointerOverInterfaceTest([&](int pointerId) {
        askedAbout = pointerId;
        return pointerId == -1;
    });
    EXPECT_TRUE(Input::IsPointerOverInterface());
    EXPECT_EQ(askedAbout, -1);
    EXPECT_FALSE(Input::IsPointerOverInterface(4));
    EXPECT_EQ(askedAbout, 4);
}

TEST_F(InputTest, KeysHaveNames) {
    // Names must round-trip for each value below Count, so a key added without a name of its own
    // fails here.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const auto key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // Lookup ignores case.
    EXPECT_EQ(KeyFromName("f1"), Key::F1);
    EXPECT_EQ(KeyName(Key::Backquote), "Backquote");
    EXPECT_EQ(KeyFromName("Hyper"), std::nullopt);
}

}  // namespace bw
