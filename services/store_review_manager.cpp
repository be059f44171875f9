/*
 * Runs one review at a time as a routine spread over frames. AskReview finds the adapter and sets
 * the running flag, and ReviewRoutine polls the adapter's two steps and clears the flag on both of
 * its exits.
 */
#include "services/store_review_manager.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "services/adapters/review_flow.h"

namespace bw {

void StoreReviewManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("reviewFlow", reviewFlow);
}

void StoreReviewManager::Awake() {
    instance = this;
}

void StoreReviewManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void StoreReviewManager::AskReview() {
    Log::Info("AskReview requested");
    if (reviewRunning) {
        return;
    }
    ReviewFlow* flow = reviewFlow ? reviewFlow->GetComponent<ReviewFlow>() : nullptr;
    if (!flow) {
        Log::Warning("review: no review flow in this scene");
        return;
    }
    // Set before the routine starts, so a second request during its first waiting frame is already
    // turned away.
    reviewRunning = true;
    StartRoutine(ReviewRoutine(flow));
}

Routine StoreReviewManager::ReviewRoutine(ReviewFlow* flow) {
    co_await NextFrame();
    flow->RequestReviewFlow();
    // The adapter is polled through a plain pointer, so it has to outlive the routine.
    co_await WaitWhile([flow] { return flow->RequestStep() == ReviewFlow::Step::Pending; });
    if (flow->RequestStep() != ReviewFlow::Step::Done) {
        Log::Warning("review: the store gave no review flow");
        reviewRunning = false;
        co_return;
    }
    flow->LaunchReviewFlow();
    // Counts launches, whatever the launch step ends with.
    ++reviewsLaunched;
    co_await WaitWhile([flow] { return flow->LaunchStep() == ReviewFlow::Step::Pending; });
    reviewRunning = false;
}

}  // namespace bw
