/*
 * Runs a star-rating dialog as a review flow that its caller follows through two step values, one
 * for the request and one for the launch. A launch needs a finished request; it then shows the
 * dialog and stays pending until one of the closing buttons is pressed. Star presses change the
 * rating, and ShowRating() brings the stars and the send button into line with it.
 */
#include "services/adapters/desktop_review_dialog.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"

namespace bw {

void DesktopReviewDialog::Reflect(FieldVisitor& visitor) {
    visitor.Field("stars", stars);
    visitor.Field("sendButton", sendButton);
    visitor.Field("starOnColor", starOnColor);
    visitor.Field("starOffColor", starOffColor);
}

void DesktopReviewDialog::RegisterActions() {
    using Dialog = DesktopReviewDialog;
    UiActions::Register<Dialog>("DesktopReviewDialog.OnStarPressed", UiArgumentKind::Int,
                                [](Dialog& dialog, const UiArgument& count) { dialog.OnStarPressed(count.intValue); });
    UiActions::Register<Dialog>("DesktopReviewDialog.OnSendPressed", UiArgumentKind::None,
                                [](Dialog& dialog, const UiArgument&) { dialog.OnSendPressed(); });
    UiActions::Register<Dialog>("DesktopReviewDialog.OnNotNowPressed", UiArgumentKind::None,
                                [](Dialog& dialog, const UiArgument&) { dialog.OnNotNowPressed(); });
}

void DesktopReviewDialog::RequestReviewFlow() {
    // The dialog is always at hand: the request answers at once.
    requestStep = Step::Done;
}

void DesktopReviewDialog::LaunchReviewFlow() {
    // Without a finished request the launch fails and the dialog stays as it is. The request step
    // is not reset by a launch, so later launches need no new request.
    if (requestStep != Step::Done) {
        launchStep = Step::Failed;
        return;
    }
    rating = 0;
    // Redrawn before the dialog is shown, so stars lit in an earlier launch do not reappear.
    ShowRating();
    launchStep = Step::Pending;
    gameObject()->SetActive(true);
}

void DesktopReviewDialog::OnStarPressed(int count) {
    // Counts outside the range are pulled in: 0 gives 1 and 7 gives 5, so a press always leaves a
    // rating that can be sent.
    rating = std::clamp(count, 1, 5);
    ShowRating();
}

void DesktopReviewDialog::OnSendPressed() {
    if (rating == 0) {
        return;
    }
    ++sentCount;
    Log::Infof("review: {} of 5 stars", rating);
    Close();
}

void DesktopReviewDialog::OnNotNowPressed() {
    Log::Info("review: not now");
    Close();
}

void DesktopReviewDialog::ShowRating() {
    for (size_t i = 0; i < stars.size(); ++i) {
        if (UiImage* image = stars[i] ? stars[i]->GetComponent<UiImage>() : nullptr) {
            // A rating of 3 lights indexes 0, 1 and 2.
            image->color = static_cast<int>(i) < rating ? starOnColor : starOffColor;
        }
    }
    if (UiButton* send = sendButton ? sendButton->GetComponent<UiButton>() : nullptr) {
        send->interactable = rating > 0;
    }
}

// Both buttons end here with the same step, so the caller cannot tell a sent rating from a
// refusal.
void DesktopReviewDialog::Close() {
    gameObject()->SetActive(false);
    launchStep = Step::Done;
}

}  // namespace bw
