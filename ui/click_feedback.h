#pragma once
// ClickFeedback: the marker left where the player tapped the scene. It sits on the marker's
// image, a child of the copy the game manager makes, lives about 1.11 seconds and then removes
// that parent copy. Its spin, fade and growth arrive with the interface subsystem.

#include "engine/component.h"

namespace bw {

class ClickFeedback : public Component {
public:
    // ---- kept ----
    float startTime = 0.0f;

    // The marker's age factor: (now - startTime) x 0.9; the marker goes once it passes 1.
    float Progress() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "ClickFeedback"; }
    void OnEnable() override;
    void Update() override;
};

}  // namespace bw
