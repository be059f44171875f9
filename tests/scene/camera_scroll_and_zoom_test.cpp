// The camera controller in a bridge scene: drags scroll along the start-to-end line and never
// past it, pinches stay within the zoom limits, panels and the interface hold input back, the
// first two bridges start locked, following rides with the worker, and the effect camera draws
// the particle layer into a screen-sized texture shown by the canvas.

#include "world/camera_scroll_and_zoom.h"

#include <algorithm>

#include <glm/vec2.hpp>

#include "engine/core/layers.h"
#include "engine/platform/platform_services.h"
#include "engine/render/render_components.h"
#include "engine/render/render_texture.h"
#include "engine/ui/ui_raw_image.h"
#include "game_fixture.h"

namespace bw::testing {
namespace {

using nlohmann::json;

// Lets one test body run with either input device; Down, Move and Up translate it into the
// matching events.
enum class Pointer { Mouse, Touch };

// The camera begins at x = 0, halfway between the markers, so a drag in either direction has room
// to move it, and a position of exactly 0 means it has not scrolled.
constexpr float kStartX = 10.0f;
constexpr float kEndX = -10.0f;
constexpr float kStartZoom = 20.0f;
constexpr glm::vec2 kScreenMiddle{270.0f, 480.0f};

class CameraScrollAndZoomTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // A size of zero selects the nominal screen size. The setting is static and outlives a
        // test, so it is reset here and again in TearDown, since one test sets 800 x 600.
        PlatformServices::SetScreenSize({0, 0});
        json& objects = sceneTemplate["objects"];
        // The camera looks along +Z from between the two markers; the controller sits on it.
        objects.push_back({{"name", "MainCamera"},
                           {"position", {0, 0, -20}},
                           {"components",
                            {{{"type", "Camera"}, {"orthographicSize", kStartZoom}, {"nearClip", 0.5},
                              {"farClip", 200}, {"depth", 2}},
                             {{"type", "CameraScrollAndZoom"}, {"startPoint", "Markers/Start"},
                              {"endPoint", "Markers/End"}}}}});
        objects.push_back({{"name", "Markers"},
                           {"children",
                            {{{"name", "Start"}, {"position", {kStartX, 0, -20}}},
                             {{"name", "End"}, {"position", {kEndX, 0, -20}}}}}});
        objects.push_back({{"name", "Worker"}, {"position", {3, 0, 4}}});
        for (json& object : objects) {
            if (object["name"] == "Canvas") {
                // The canvas's first component gets the path of the layer object, which starts
                // inactive so that a test can see the controller switch it on.
                object["components"][0]["particleEffectLayer"] = "Canvas/ParticleLayer";
                object["children"].push_back({{"name", "ParticleLayer"}, {"active", false}});
            }
        }
        // The callback ignores the pointer id and reads the member at the time of each query, so a
        // test can flip the answer in the middle of a gesture.
        Input::SetPointerOverInterfaceTest([this](int) { return overInterface; });
    }

    void TearDown() override {
        PlatformServices::SetScreenSize({0, 0});
        GameSceneTest::TearDown();
    }

    // Loads the bridge and runs its first frame (Start of every component).
    void Begin(int bridge = 3) {
        LoadBridge(bridge);
        Frame();
    }

    // These accessors look the objects up on each call. After another Begin the scene is a new
    // one, and a reference kept from before would point to destroyed objects.
    CameraScrollAndZoom& controller() { return *CameraScrollAndZoom::instance; }
    GameObject& cameraObject() { return *Find("MainCamera"); }
    Camera& mainCamera() { return *cameraObject().GetComponent<Camera>(); }
    float CameraX() { return cameraObject().Position().x; }

    // Touch events use finger id 1 in all three helpers, so that the press, the moves and the lift
    // belong to one gesture.
    void Down(Pointer pointer, glm::vec2 at) {
        if (pointer == Pointer::Mouse) {
            Input::OnMouseButton(true, at);
        } else {
            Input::OnTouch(1, TouchPhase::Began, at);
        }
    }
    void Move(Pointer pointer, glm::vec2 at) {
        if (pointer == Pointer::Mouse) {
            Input::OnMouseMove(at);
        } else {
            Input::OnTouch(1, TouchPhase::Moved, at);
        }
    }
    void Up(Pointer pointer, glm::vec2 at) {
        if (pointer == Pointer::Mouse) {
            Input::OnMouseButton(false, at);
        } else {
            Input::OnTouch(1, TouchPhase::Ended, at);
        }
    }

    // Presses, moves by step for that many frames and lifts; the camera's x after every frame.
    std::vector<float> Drag(Pointer pointer, glm::vec2 step, int frames) {
        std::vector<float> xs;
        glm::vec2 at = kScreenMiddle;
        Down(pointer, at);
        // The press gets a frame of its own, so the first move is measured against a known
        // position. Neither this frame nor the lifting one is recorded, so the result holds
        // exactly as many values as frames.
        Frame();
        for (int i = 0; i < frames; ++i) {
            at += step;
            Move(pointer, at);
            Frame();
            xs.push_back(CameraX());
        }
        Up(pointer, at);
        Frame();
        return xs;
    }

    // Two fingers touch fromDistance apart, move to toDistance and lift (three frames).
    void Pinch(float fromDistance, float toDistance) {
        // The fingers move symmetrically, so their midpoint stays in the middle of the screen and
        // only the distance changes: from 100 to 900, they go from 50 to 450 pixels on either
        // side.
        const glm::vec2 half{fromDistance / 2.0f, 0.0f};
        const glm::vec2 halfAfter{toDistance / 2.0f, 0.0f};
        Input::OnTouch(1, TouchPhase::Began, kScreenMiddle - half);
        Input::OnTouch(2, TouchPhase::Began, kScreenMiddle + half);
        // The first frame fixes the starting distance and the next one sees the change. Without
        // it, began and moved would arrive together and there would be nothing to compare.
        Frame();
        Input::OnTouch(1, TouchPhase::Moved, kScreenMiddle - halfAfter);
        Input::OnTouch(2, TouchPhase::Moved, kScreenMiddle + halfAfter);
        Frame();
        Input::OnTouch(1, TouchPhase::Ended, kScreenMiddle - halfAfter);
        Input::OnTouch(2, TouchPhase::Ended, kScreenMiddle + halfAfter);
        Frame();
    }

    // The answer given to each "is the pointer over the interface" query.
    bool overInterface = false;
};

TEST_F(CameraScrollAndZoomTest, DragReachesEitherEndAndNeverPassesIt) {
    for (const Pointer pointer : {Pointer::Mouse, Pointer::Touch}) {
        SCOPED_TRACE(pointer == Pointer::Mouse ? "mouse" : "touch");
        Begin();
        // 150 steps of 25 pixels are far more than the way from the middle to a marker. The way
        // back covers the whole line, twice as far, so it gets 300 steps.
        std::vector<float> xs = Drag(pointer, {25.0f, 0.0f}, 150);
        const std::vector<float> back = Drag(pointer, {-25.0f, 0.0f}, 300);
        xs.insert(xs.end(), back.begin(), back.end());

        for (const float x : xs) {
            ASSERT_GE(x, kEndX);
            ASSERT_LE(x, kStartX);
        }
        // A long drag each way ends exactly on a marker, one at each end.
        const float firstEnd = xs[149];
        EXPECT_TRUE(firstEnd == kStartX || firstEnd == kEndX) << firstEnd;
        EXPECT_FLOAT_EQ(xs.back(), firstEnd == kStartX ? kEndX : kStartX);
        // Both markers share y = 0 and z = -20, so scrolling along the line between them must
        // leave these two coordinates untouched.
        EXPECT_EQ(cameraObject().Position().y, 0.0f);
        EXPECT_EQ(cameraObject().Position().z, -20.0f);
    }
}

TEST_F(CameraScrollAndZoomTest, RestingFingerDoesNotScroll) {
    Begin();
    Down(Pointer::Touch, kScreenMiddle);
    Frame();
    Move(Pointer::Touch, kScreenMiddle + glm::vec2(60.0f, 0.0f));
    Frame();
    const float afterMove = CameraX();
    // Makes sure the move really scrolled; otherwise the comparison below would hold for a camera
    // that never moves.
    ASSERT_NE(afterMove, 0.0f);
    // The finger stays down but sends no events. Scrolling follows the movement of a frame, so an
    // old movement must not be applied again, nor the camera glide on.
    Frames(10);
    EXPECT_EQ(CameraX(), afterMove);
}

TEST_F(CameraScrollAndZoomTest, DragThatStartsOverTheInterfaceWaitsUntilLifted) {
    Begin();
    overInterface = true;
    Down(Pointer::Touch, kScreenMiddle);
    Frame();
    overInterface = false;  // the finger slides off the button onto the scene
    // The finger travels up to 400 pixels over the free scene. The press decides for the whole
    // gesture, so none of this may scroll.
    for (int i = 1; i <= 20; ++i) {
        Move(Pointer::Touch, kScreenMiddle + glm::vec2(20.0f * static_cast<float>(i), 0.0f));
        Frame();
    }
    EXPECT_EQ(CameraX(), 0.0f);
    EXPECT_TRUE(controller().touchDownOnUI);

    // Lifting clears the block on the next frame, and a new press that begins on the scene scrolls
    // again.
    Up(Pointer::Touch, kScreenMiddle);
    Frame();
    EXPECT_FALSE(controller().touchDownOnUI);
    Drag(Pointer::Touch, {20.0f, 0.0f}, 5);
    EXPECT_NE(CameraX(), 0.0f);
}

TEST_F(CameraScrollAndZoomTest, PinchStaysWithinTenAndThirtyTwo) {
    struct Case {
        const char* name;
        float fromDistance;
        float toDistance;
        float limit;
    };
    const Case cases[] = {
        {"spread zooms in to 10", 100.0f, 900.0f, 10.0f},
        {"pinch zooms out to 32", 900.0f, 100.0f, 32.0f},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh scene puts the zoom back to 20, between the limits, so the second case does not
        // start from the end of the first.
        Begin();
        // Thirty pinches of three frames each drive the target into its limit and then give the
        // camera time to settle there.
        for (int gesture = 0; gesture < 30; ++gesture) {
            Pinch(each.fromDistance, each.toDistance);
            ASSERT_GE(controller().targetZoom, 10.0f);
            ASSERT_LE(controller().targetZoom, 32.0f);
            // The camera's size is checked next to the target because it eases toward it and could
            // overshoot even with the target in range.
            ASSERT_GE(mainCamera().orthographicSize, 10.0f);
            ASSERT_LE(mainCamera().orthographicSize, 32.0f);
        }
        // The target is clamped and so matches the limit exactly, while the eased size only comes
        // close and needs a tolerance.
        EXPECT_EQ(controller().targetZoom, each.limit);
        EXPECT_NEAR(mainCamera().orthographicSize, each.limit, 0.01f);
    }
}

TEST_F(CameraScrollAndZoomTest, WheelZoomsAsAPinchUnlessOverTheInterface) {
    Begin();
    Input::OnMouseWheel(3.0f);  // three notches away from the user: zoom in
    Frame();
    // Turning the wheel away lowers the size, by twice the notches times the step. The formula
    // holds only while the result stays above the lower limit of 10.
    EXPECT_FLOAT_EQ(controller().targetZoom, kStartZoom - 2.0f * 3.0f * CameraScrollAndZoom::kWheelZoomPerNotch);
    // After one frame the size has started to change but need not have arrived; the 120 frames
    // without input below let it finish.
    EXPECT_LT(mainCamera().orthographicSize, kStartZoom);
    for (int frame = 0; frame < 120; ++frame) Frame();
    EXPECT_NEAR(mainCamera().orthographicSize, controller().targetZoom, 0.02f) << "a notch keeps easing after it";

    const float before = controller().targetZoom;
    // The wheel has no press to remember, so the pointer position at that moment decides.
    overInterface = true;
    Input::OnMouseWheel(3.0f);
    Frame();
    EXPECT_EQ(controller().targetZoom, before);
}

TEST_F(CameraScrollAndZoomTest, EachBlockingPanelHoldsScrollAndZoomBack) {
    for (const char* panel : {"Canvas/SettingsPanel", "Canvas/DecorationPanel", "Canvas/BreakTimePanel",
                              "Canvas/LocationPickerPanel"}) {
        SCOPED_TRACE(panel);
        // The default bridge is unlocked, so a camera that stays still here is held by the open
        // panel and not by the tutorial lock.
        Begin();
        Find(panel)->SetActive(true);
        Drag(Pointer::Touch, {20.0f, 0.0f}, 20);
        Pinch(100.0f, 900.0f);
        EXPECT_EQ(CameraX(), 0.0f);
        EXPECT_EQ(mainCamera().orthographicSize, kStartZoom);
        // The target must stay too. If the pinch were stored while the panel is open, the zoom
        // would jump once it closes.
        EXPECT_EQ(controller().targetZoom, kStartZoom);

        Find(panel)->SetActive(false);
        // The same scene reacts again as soon as the panel is hidden, without a reload.
        Drag(Pointer::Touch, {20.0f, 0.0f}, 20);
        EXPECT_NE(CameraX(), 0.0f);
    }
}

TEST_F(CameraScrollAndZoomTest, FirstTwoBridgesStartLockedUntilTheFirstGirder) {
    using Keys = BridgeSaveLoadManager;
    struct Case {
        int bridge;
        bool tutorialDone;
        bool firstGirderDone;
        bool unlocked;
    };
    // Either saved flag is enough on its own to unlock bridge 1, as the fourth and the last case
    // show; bridge 3 needs neither.
    const Case cases[] = {
        {1, false, false, false},  // Park Bridge, fresh save
        {2, false, false, false},  // M_Bridge, fresh save
        {3, false, false, true},   // any other bridge
        {1, false, true, true},
        {2, false, true, true},
        {1, true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << "bridge " << each.bridge << " done " << each.tutorialDone
                                          << " first girder " << each.firstGirderDone);
        // Both flags are written in each round, because a true from an earlier case would
        // otherwise stay in the save. They must be stored before Begin, whose first frame starts
        // the controller.
        Keys::SaveBool(Keys::TUTORIAL_DONE, each.tutorialDone);
        Keys::SaveBool(Keys::TUTORIAL_FIRST_GIRDER, each.firstGirderDone);
        Begin(each.bridge);
        EXPECT_EQ(controller().canControl, each.unlocked);
        // A drag confirms that canControl really governs the movement and is not merely reported.
        Drag(Pointer::Touch, {20.0f, 0.0f}, 20);
        EXPECT_EQ(CameraX() != 0.0f, each.unlocked);
    }
}

TEST_F(CameraScrollAndZoomTest, AllThreeAreasDoneUnlock) {
    for (const int lastDone : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "last area done: " << lastDone);
        Begin(1);
        ASSERT_FALSE(controller().canControl);
        // Fetched in each round, since Begin has just loaded a new scene with its own manager.
        BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
        bool* flags[] = {&segments.areaDoneFlagRed, &segments.areaDoneFlagBlue, &segments.areaDoneFlagYellow};
        // Sets the two other flags and leaves one open: with lastDone = 1, red and yellow are done
        // and blue is not. Running all three choices shows that no area is left out of the
        // condition.
        for (int i = 0; i < 3; ++i) {
            *flags[i] = i != lastDone;
        }
        Frame();
        EXPECT_FALSE(controller().canControl);
        *flags[lastDone] = true;
        // The flags are polled, so the unlock shows after one frame without any call to the
        // controller.
        Frame();
        EXPECT_TRUE(controller().canControl);
    }
}

TEST_F(CameraScrollAndZoomTest, FollowingPlacesTheControllerAtWorkerPlusOffset) {
    BridgeSaveLoadManager::SaveBool(BridgeSaveLoadManager::TUTORIAL_CAM_FOLLOW, true);
    Begin(1);
    EXPECT_TRUE(controller().followRedWorker);  // restored from the save
    // Following is on but workerToFollow is still unset, and the controller has to cope with that
    // by staying where it is.
    Frame();
    EXPECT_EQ(cameraObject().Position(), glm::vec3(0, 0, -20));  // no worker yet: stays

    GameObject* worker = Find("Worker");
    controller().workerToFollow = worker;
    controller().initOffset = {1.0f, 12.0f, -8.0f};
    worker->SetPosition({-6.0f, 0.0f, 2.0f});
    // The camera lands on the sum in a single frame, without easing: (-6 + 1, 0 + 12, 2 - 8) =
    // (-5, 12, -6). Height and depth leave the scroll line here.
    Frame();
    EXPECT_EQ(cameraObject().Position(), glm::vec3(-5.0f, 12.0f, -6.0f));

    controller().followRedWorker = false;
    worker->SetPosition({-9.0f, 0.0f, 2.0f});
    // With following off the worker's move is ignored, and the camera keeps its last place instead
    // of returning to the line.
    Frame();
    EXPECT_EQ(cameraObject().Position(), glm::vec3(-5.0f, 12.0f, -6.0f));
}

TEST_F(CameraScrollAndZoomTest, EffectCameraDrawsTheParticleLayerIntoAScreenTexture) {
    // LoadBridge and Frame are called apart, so that the image component can be added before the
    // first frame, in which the controller starts and connects the texture.
    LoadBridge(3);
    UiRawImage* image = Find("Canvas/ParticleLayer")->AddComponent<UiRawImage>();
    Frame();

    GameObject* effectObject = cameraObject().FindChild("particleEffectCamera");
    ASSERT_NE(effectObject, nullptr);
    // As a child without an offset, the effect camera moves with the main camera and needs no
    // position updates.
    EXPECT_EQ(effectObject->localPosition(), glm::vec3(0.0f));
    const Camera& effect = *effectObject->GetComponent<Camera>();
    EXPECT_EQ(controller().particleEffectCamera, &effect);
    EXPECT_EQ(effect.cullingMask, LayerMask(kLayerParticleEffect));
    EXPECT_TRUE(effect.orthographic);
    // Zoom and clip distances have to equal those of the main camera, or the particles would not
    // line up with the scene behind them.
    EXPECT_EQ(effect.orthographicSize, kStartZoom);
    EXPECT_EQ(effect.nearClip, 0.5f);
    EXPECT_EQ(effect.farClip, 200.0f);
    // A fully transparent background lets the scene show through the canvas image wherever there
    // is no particle.
    EXPECT_EQ(effect.clearColor, glm::vec4(0.0f));
    EXPECT_GT(effect.depth, mainCamera().depth);
    // The second camera must not take over the role of the main one, although its depth is higher.
    EXPECT_EQ(Camera::Main(), &mainCamera());

    const std::shared_ptr<RenderTexture> texture = effect.targetTexture;
    ASSERT_NE(texture, nullptr);
    // Camera, controller and canvas image share one texture, so whatever the camera draws is what
    // the canvas shows.
    EXPECT_EQ(texture, controller().particleEffectRenderTexture);
    EXPECT_EQ(texture->Width(), PlatformServices::kNominalScreenSize.x);
    EXPECT_EQ(texture->Height(), PlatformServices::kNominalScreenSize.y);
    EXPECT_EQ(texture->DepthBits(), 32);
    EXPECT_TRUE(Find("Canvas/ParticleLayer")->activeSelf());
    EXPECT_EQ(image->texture, texture);
    EXPECT_TRUE(image->enabled());

    // The effect camera keeps the main camera's zoom, and the window's size.
    mainCamera().orthographicSize = 14.0f;
    // A changed size needs a texture of new dimensions. The local pointer from above still holds
    // the former one, so the checks below read the camera's texture again.
    PlatformServices::SetScreenSize({800, 600});
    Frame();
    EXPECT_EQ(effect.orthographicSize, 14.0f);
    ASSERT_NE(effect.targetTexture, nullptr);
    EXPECT_EQ(effect.targetTexture->Width(), 800);
    EXPECT_EQ(effect.targetTexture->Height(), 600);
    // The image has to be given the new texture as well; otherwise it would go on showing the old
    // one, which the camera no longer draws into.
    EXPECT_EQ(image->texture, effect.targetTexture);
}

}  // namespace
}  // namespace bw::testing
