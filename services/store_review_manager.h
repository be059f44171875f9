#pragma once
// StoreReviewManager: starts the platform's in-app review when the player agrees to rate the
// game (the rating prompt's agree control). It drives the review adapter found on
// `reviewFlow`'s object (services/adapters/review_flow.h; the desktop's own dialog) in the
// stores' order: request a flow, wait a frame and for the answer, then launch it and wait
// until the player has left it.
//
//     if (StoreReviewManager* review = StoreReviewManager::instance) review->AskReview();

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace bw {

class ReviewFlow;

class StoreReviewManager : public Component {
public:
    // ---- set by the scene ----
    GameObject* reviewFlow = nullptr;  // the object whose component is the review adapter

    // ---- kept ----
    bool reviewRunning = false;
    int reviewsLaunched = 0;

    // The review component of the running scene, or null.
    static inline StoreReviewManager* instance = nullptr;

    // Logs "AskReview requested" and runs the review flow (nothing while one runs).
    void AskReview();

    // ---- lifecycle ----
    const char* TypeName() const override { return "StoreReviewManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;

private:
    Routine ReviewRoutine(ReviewFlow* flow);
};

}  // namespace bw
