#pragma once
// ClickFeedback: the marker left where the player tapped the scene. It sits on the marker's
// image, a child of the copy the game manager makes at the tap: the image grows from 0.3 to
// 1.5, fades out and spins at -180 degrees a second about its own z axis; after about 1.11
// seconds the copy (the image's parent) is removed.

#include <string>

#include "engine/core/component.h"

namespace bw {

class ClickFeedback : public Component {
public:
    // ---- set by the scene ----
    std::string spriteSwap = "tap_marker";  // the marker's picture
    GameObject* image = nullptr;            // the marker's image; null: its own object

    // ---- kept ----
    float startTime = 0.0f;

    // The marker's age factor: (now - startTime) x 0.9; the marker goes once it passes 1.
    float Progress() const;
    // The image's scale and opacity at age factor t.
    static float ScaleAt(float t);
    static float OpacityAt(float t) { return 1.0f - t; }

    // ---- lifecycle ----
    const char* TypeName() const override { return "ClickFeedback"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void Update() override;

private:
    GameObject* Image() const { return image ? image : gameObject(); }
};

}  // namespace bw
