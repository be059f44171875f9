#pragma once
// CameraScrollAndZoom: the player's view over the site. A one-finger drag (or the left mouse
// button held) scrolls the orthographic main camera along the line from startPoint to endPoint,
// never past either; a two-finger pinch (or the mouse wheel) eases its orthographic size
// between 10 and 32. While the tutorial follows the first RED worker the controller's own
// object rides along with that worker. The controller also owns the particle-effect camera: a
// child camera that draws only the ParticleEffect layer into a screen-sized texture, which the
// canvas shows above the scene.
//
// Put it on the main camera's object: scrolling moves mainCam's object, following moves the
// controller's object, and the effect camera (a child at local zero) sees what mainCam sees.

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class Camera;
class RenderTexture;

class CameraScrollAndZoom : public Component {
public:
    // ---- set by the scene ----
    Camera* mainCam = nullptr;         // the scene's main camera when not set
    GameObject* startPoint = nullptr;  // the scroll line's two ends
    GameObject* endPoint = nullptr;

    // ---- kept ----
    GameObject* camTran = nullptr;  // mainCam's object, moved by scrolling
    bool canControl = false;        // player input is honoured only while set
    bool followRedWorker = false;   // written by the tutorial
    glm::vec3 initOffset{0.0f};     // the controller's offset from the followed worker
    GameObject* workerToFollow = nullptr;
    glm::vec3 firstTouchPos{0.0f};  // the touch-down point projected on the scroll line
    float targetZoom = 0.0f;        // the orthographic size the pinch aims at
    Camera* particleEffectCamera = nullptr;
    std::shared_ptr<RenderTexture> particleEffectRenderTexture;
    bool touchDownOnUI = false;     // the current touch began over an interface element
    glm::vec2 lastPointerPosition{0.0f};  // the mouse finger's movement is measured from here
    bool wheelEasing = false;             // a wheel zoom still easing toward targetZoom

    // The scene's camera controller, or null (the last one created wins).
    static inline CameraScrollAndZoom* instance = nullptr;

    // The pinch limits of the orthographic size.
    static constexpr float kMinZoom = 10.0f;
    static constexpr float kMaxZoom = 32.0f;
    // The zoom step of one mouse-wheel notch, as a pinch's toAdd (desktop).
    static constexpr float kWheelZoomPerNotch = 0.5f;

    // ---- called by other components ----

    // targetZoom -= 2 x toAdd within [10, 32]; mainCam's size eases towards it by frame time x 10.
    void CheckZoom(float toAdd);
    // True while one of the canvas panels that take the screen is shown.
    static bool IsBlockedByPanel();

    // ---- lifecycle ----
    const char* TypeName() const override { return "CameraScrollAndZoom"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // One finger of this frame: a touch, or the held left mouse button with no touches.
    struct Finger {
        glm::vec2 position{0.0f};
        glm::vec2 movement{0.0f};
        bool lifted = false;
    };

    void CreateParticleEffectCamera();
    // A texture of the screen's size for the effect camera, shown by the canvas's layer.
    void AttachRenderTexture();
    void HandleInput();
    void Scroll(const Finger& finger);
    void Pinch(const Finger& first, const Finger& second);
    // The screen point under the pointer, on the scroll line, relative to startPoint.
    glm::vec3 ProjectOnScrollLine(glm::vec2 screenPoint) const;
};

}  // namespace bw
