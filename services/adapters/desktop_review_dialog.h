#pragma once
// DesktopReviewDialog: the desktop's in-app review, a small "rate us" dialog drawn by our
// toolkit: five stars, a send button that takes presses once a star is chosen, and a
// not-now button. It sits on the dialog's object (hidden until launched); the stars and
// buttons bind "DesktopReviewDialog.OnStarPressed" (1..5), "DesktopReviewDialog.OnSendPressed"
// and "DesktopReviewDialog.OnNotNowPressed" in the scene. Like a store's, it keeps the
// rating to itself: only the log says what was chosen.

#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "services/adapters/review_flow.h"

namespace bw {

class DesktopReviewDialog : public Component, public ReviewFlow {
public:
    // ---- set by the scene ----
    std::vector<GameObject*> stars;      // the five star pictures, left to right
    GameObject* sendButton = nullptr;
    glm::vec4 starOnColor{1.0f, 0.77f, 0.0f, 1.0f};
    glm::vec4 starOffColor{0.5f, 0.53f, 0.58f, 0.45f};

    // ---- kept ----
    int rating = 0;                      // stars chosen, 0 before the first press
    int sentCount = 0;                   // ratings sent since the start
    Step requestStep = Step::Idle;
    Step launchStep = Step::Idle;

    // ---- bound to the dialog's controls ----
    void OnStarPressed(int count);
    void OnSendPressed();
    void OnNotNowPressed();

    // ---- ReviewFlow ----
    void RequestReviewFlow() override;
    Step RequestStep() const override { return requestStep; }
    void LaunchReviewFlow() override;
    Step LaunchStep() const override { return launchStep; }

    // The dialog's bindings, once before any scene loads.
    static void RegisterActions();

    // ---- lifecycle ----
    const char* TypeName() const override { return "DesktopReviewDialog"; }
    void Reflect(FieldVisitor& visitor) override;

private:
    void ShowRating();
    void Close();
};

}  // namespace bw
