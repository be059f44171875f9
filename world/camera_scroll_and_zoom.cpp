/*
 * Turns touches, mouse and wheel into scrolling and zooming of the main camera, and keeps a second
 * camera rendering into a texture for the canvas. Start finds the camera, decides whether input is
 * allowed and builds the effect camera. Each Update syncs that camera, checks the window size, may
 * unlock control, and then lets HandleInput choose between Scroll and Pinch. Pinch and wheel both
 * go through CheckZoom, which moves targetZoom and eases the real size after it. Following a
 * worker comes last in the frame.
 */
#include "world/camera_scroll_and_zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/render_components.h"
#include "engine/render/render_texture.h"
#include "engine/ui/ui_raw_image.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

// The first two bridges start locked: the tutorial unlocks them.
bool IsTutorialBridge(const std::string& bridgeName) {
    return bridgeName == "Park Bridge" || bridgeName == "M_Bridge";
}

bool IsShown(const GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

// Vector3.Project: the part of vector along onto.
glm::vec3 Project(const glm::vec3& vector, const glm::vec3& onto) {
    const float lengthSquared = glm::dot(onto, onto);
    // When the scroll line's ends coincide there is no direction to project on; zero avoids the
    // division and leaves Scroll with no drag.
    if (lengthSquared <= 0.0f) {
        return glm::vec3(0.0f);
    }
    return onto * (glm::dot(vector, onto) / lengthSquared);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxStep) {
    const glm::vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    // Returning the target itself when the step would reach it prevents overshoot, and this is
    // what stops scrolling at the line's ends. With distance 5 and maxStep 2 the point moves 2
    // units.
    if (distance <= maxStep || distance == 0.0f) {
        return target;
    }
    return current + toTarget / distance * maxStep;
}

float Lerp(float from, float to, float factor) {
    // The clamp matters on slow frames: CheckZoom passes deltaTime x 10, which exceeds 1 beyond
    // 0.1 s and would otherwise carry the size past its target.
    return from + (to - from) * std::clamp(factor, 0.0f, 1.0f);
}

}  // namespace

void CameraScrollAndZoom::Reflect(FieldVisitor& visitor) {
    visitor.Field("mainCam", mainCam);
    visitor.Field("startPoint", startPoint);
    visitor.Field("endPoint", endPoint);
}

void CameraScrollAndZoom::Awake() { instance = this; }

void CameraScrollAndZoom::OnDestroy() {
    // A later controller may already have replaced instance, and its pointer must survive this
    // one's destruction.
    if (instance == this) {
        instance = nullptr;
    }
}

void CameraScrollAndZoom::Start() {
    if (!mainCam) {
        mainCam = Camera::Main();
    }
    if (mainCam) {
        camTran = mainCam->gameObject();
        // Starting from the scene's own size means the first zoom step eases from the current view
        // rather than from 0.
        targetZoom = mainCam->orthographicSize;
    }

    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    const bool lockedBridge = game != nullptr && IsTutorialBridge(game->bridgeName);
    // Other bridges, or a scene without a game manager, give control at once. A tutorial bridge
    // needs one of the two tutorial flags here, or else waits for the area flags in Update.
    if (!lockedBridge || (tutorial && (tutorial->isTutorialDone || tutorial->isFirstGirderDone))) {
        canControl = true;
    }

    followRedWorker = BridgeSaveLoadManager::LoadBool(BridgeSaveLoadManager::TUTORIAL_CAM_FOLLOW, false);

    CreateParticleEffectCamera();
    lastPointerPosition = Input::PointerPosition();
}

void CameraScrollAndZoom::CreateParticleEffectCamera() {
    GameObject* cameraObject = GameObject::Create("particleEffectCamera", gameObject());
    cameraObject->SetLocalPosition(glm::vec3(0.0f));
    cameraObject->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    particleEffectCamera = cameraObject->AddComponent<Camera>();
    // Zero alpha leaves the texture transparent wherever no particle is drawn.
    particleEffectCamera->clearColor = glm::vec4(0.0f);
    particleEffectCamera->cullingMask = LayerMask(kLayerParticleEffect);
    particleEffectCamera->orthographic = true;
    if (mainCam) {
        particleEffectCamera->orthographicSize = mainCam->orthographicSize;
        particleEffectCamera->nearClip = mainCam->nearClip;
        particleEffectCamera->farClip = mainCam->farClip;
        particleEffectCamera->depth = mainCam->depth + 1.0f;
    }
    AttachRenderTexture();
}

void CameraScrollAndZoom::AttachRenderTexture() {
    const glm::ivec2 screen = PlatformServices::ScreenSize();
    // Also runs on a resize: the new texture replaces the controller's shared reference, so both
    // the camera and the canvas image have to be pointed at it again.
    particleEffectRenderTexture = RenderTexture::Create(screen.x, screen.y, 32);
    particleEffectCamera->targetTexture = particleEffectRenderTexture;

    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    GameObject* layer = canvas ? canvas->particleEffectLayer : nullptr;
    if (!layer) {
        return;
    }
    if (UiRawImage* image = layer->GetComponent<UiRawImage>()) {
        image->texture = particleEffectRenderTexture;
        image->SetEnabled(true);
    }
    layer->SetActive(true);
}

void CameraScrollAndZoom::Update() {
    // CheckZoom changes only mainCam's size, so it is carried over to the effect camera here.
    if (particleEffectCamera && mainCam) {
        particleEffectCamera->orthographicSize = mainCam->orthographicSize;
    }
    // A resized window gets a texture of its new size.
    if (particleEffectCamera && particleEffectRenderTexture) {
        const glm::ivec2 screen = PlatformServices::ScreenSize();
        if (screen.x != particleEffectRenderTexture->Width() || screen.y != particleEffectRenderTexture->Height()) {
            AttachRenderTexture();
        }
    }

    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (segments && segments->areaDoneFlagRed && segments->areaDoneFlagBlue && segments->areaDoneFlagYellow) {
        canControl = true;
    }

    // HandleInput and Scroll use mainCam and camTran without checking all of these uses
    // themselves, so this condition guards them.
    if (canControl && mainCam && camTran && !IsBlockedByPanel()) {
        HandleInput();
    }
    // Recorded after HandleInput, which needs the previous frame's value, and also while input is
    // blocked, so closing a panel does not produce one large mouse movement.
    lastPointerPosition = Input::PointerPosition();

    // Runs after input, so when the controller sits on the camera's object the followed position
    // overrides any scroll of this frame.
    if (followRedWorker && workerToFollow && !workerToFollow->IsDestroyed()) {
        gameObject()->SetPosition(workerToFollow->Position() + initOffset);
    }
}

bool CameraScrollAndZoom::IsBlockedByPanel() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && (IsShown(canvas->settingsPanel) || IsShown(canvas->decorationPanel) ||
                      IsShown(canvas->breakTimePanel) || IsShown(canvas->locationPickerPanel));
}

void CameraScrollAndZoom::HandleInput() {
    if (Input::GetPointerDown()) {
        // The anchor is set only on the press; Scroll measures the whole drag from it, not from
        // the last frame.
        firstTouchPos = ProjectOnScrollLine(Input::PointerPosition());
        touchDownOnUI = Input::IsPointerOverInterface();
    }

    // Only one or two fingers do anything; three or more are counted and ignored.
    std::array<Finger, 2> fingers{};
    int fingerCount = 0;
    if (Input::TouchCount() > 0) {
        fingerCount = Input::TouchCount();
        // The loop stops at the array's size while fingerCount keeps the true count, so three
        // touches match neither branch below.
        for (int i = 0; i < fingerCount && i < static_cast<int>(fingers.size()); ++i) {
            const Touch touch = Input::GetTouch(i);
            fingers[i].position = touch.position;
            fingers[i].movement = touch.deltaPosition;
            fingers[i].lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        }
    } else if (Input::GetPointer() || Input::GetPointerUp()) {
        // The mouse: one finger while the left button is held, and in the frame it is released.
        fingerCount = 1;
        fingers[0].position = Input::PointerPosition();
        fingers[0].movement = Input::GetPointerDown() ? glm::vec2(0.0f) : fingers[0].position - lastPointerPosition;
        fingers[0].lifted = Input::GetPointerUp();
    }

    if (fingerCount == 1) {
        Scroll(fingers[0]);
    } else if (fingerCount == 2) {
        Pinch(fingers[0], fingers[1]);
    }

    // The wheel is the desktop's pinch; a wheel over the interface scrolls the interface.
    // A pinch eases the size only while the fingers move; a wheel notch is a single event, so
    // its zoom keeps easing on the frames after it until the size is there.
    const float wheel = Input::MouseScrollDelta();
    if (Input::TouchCount() == 0 && wheel != 0.0f && !Input::IsPointerOverInterface()) {
        // One notch up gives a toAdd of 0.5, which lowers targetZoom by 1, for example from 20 to
        // 19.
        CheckZoom(wheel * kWheelZoomPerNotch);
        wheelEasing = true;
    } else if (wheelEasing && fingerCount < 2) {
        // Adding zero keeps the target and takes one more easing step; easing ends once the size
        // is within 0.01 of it.
        CheckZoom(0.0f);
        wheelEasing = std::abs(mainCam->orthographicSize - targetZoom) > 0.01f;
    } else {
        wheelEasing = false;
    }
}

void CameraScrollAndZoom::Scroll(const Finger& finger) {
    const bool moved = finger.movement.x != 0.0f || finger.movement.y != 0.0f;
    if (moved && !touchDownOnUI && startPoint && endPoint) {
        const glm::vec3 current = ProjectOnScrollLine(finger.position);
        // Both points are relative to startPoint, so the difference is the drag along the line.
        // The sign of its x picks the end to move to, and its length sets the pace: a drag of 3 in
        // a 0.02 s frame allows 3 x 0.02 x 20 = 1.2 units.
        const glm::vec3 drag = firstTouchPos - current;
        const float maxStep = Time::deltaTime * glm::length(drag) * 20.0f;
        if (drag.x < 0.0f) {
            camTran->SetPosition(MoveTowards(camTran->Position(), endPoint->Position(), maxStep));
        } else if (drag.x > 0.0f) {
            camTran->SetPosition(MoveTowards(camTran->Position(), startPoint->Position(), maxStep));
        }
    }
    if (finger.lifted) {
        touchDownOnUI = false;
    }
}

void CameraScrollAndZoom::Pinch(const Finger& first, const Finger& second) {
    // Taking away this frame's movement gives the earlier finger positions. Fingers spreading from
    // 200 to 300 apart yield a toAdd of 1, so targetZoom drops by 2 and the view closes in.
    const glm::vec2 firstBefore = first.position - first.movement;
    const glm::vec2 secondBefore = second.position - second.movement;
    const float before = glm::distance(firstBefore, secondBefore);
    const float now = glm::distance(first.position, second.position);
    CheckZoom((now - before) * 0.01f);
}

void CameraScrollAndZoom::CheckZoom(float toAdd) {
    // Clamping the target itself keeps excess pinching from piling up: 11 with a toAdd of 1 stops
    // at 10, and the next opposite pinch takes effect at once.
    targetZoom = std::clamp(targetZoom - 2.0f * toAdd, kMinZoom, kMaxZoom);
    if (mainCam) {
        mainCam->orthographicSize = Lerp(mainCam->orthographicSize, targetZoom, Time::deltaTime * 10.0f);
    }
}

glm::vec3 CameraScrollAndZoom::ProjectOnScrollLine(glm::vec2 screenPoint) const {
    if (!mainCam || !startPoint || !endPoint) {
        return glm::vec3(0.0f);
    }
    const glm::vec3 world =
        mainCam->ScreenToWorldPoint(glm::vec3(screenPoint, 0.0f), PlatformServices::ScreenSize());
    const glm::vec3 start = startPoint->Position();
    return Project(world - start, endPoint->Position() - start);
}

}  // namespace bw
