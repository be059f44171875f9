#pragma once
// ReviewFlow: the adapter for the platform's in-app review, in the two steps stores offer:
// request a flow, then launch it. Neither step tells whether the player rated (stores keep
// that to themselves); a step is Done or Failed once it has ended. The desktop's is our own
// small "rate us" dialog (desktop_review_dialog.h); StoreReviewManager drives either.

namespace bw {

class ReviewFlow {
public:
    enum class Step { Idle, Pending, Done, Failed };

    virtual ~ReviewFlow() = default;

    // Asks the store for a review flow; RequestStep() says when it has answered.
    virtual void RequestReviewFlow() = 0;
    virtual Step RequestStep() const = 0;
    // Shows the flow the request brought; LaunchStep() is Pending until the player leaves it.
    virtual void LaunchReviewFlow() = 0;
    virtual Step LaunchStep() const = 0;
};

}  // namespace bw
