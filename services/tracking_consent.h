#pragma once
// TrackingConsent: the player's answer to the first start's question whether analytics may
// leave the game and whether ads may be personalised. The consent dialog (consent_dialog.h)
// asks it; the settings panel changes it. Until it is answered, and after a refusal, no outside
// service's adapter receives an event and the house ads stay non-personalised.
//
//     if (TrackingConsent::AnalyticsAllowed()) channel.Send(...);
//     TrackingConsent::Answer(true, false);   // the dialog's choice, saved at once
//
// The answer lives in the preference store under "consent_analytics" and
// "consent_personalised_ads" (1 = allowed), beside the SDK's other keys. A run without a data
// directory (an in-memory store: tests, simulations) writes nothing anywhere, so it asks nobody:
// the step is finished at once and its events stay in that run's memory. A scripted run may give
// the answer before the start (presetAnswer, the command line's --consent).

#include <optional>

namespace bw {

class TrackingConsent {
public:
    struct Choice {
        bool analytics = false;
        bool personalisedAds = false;
    };

    // The answer to give without asking, once, when none is stored (--consent allow|refuse).
    static inline std::optional<Choice> presetAnswer;
    // Asks also in a run without a data directory (tests of the question itself).
    static inline bool askWithoutDataDirectory = false;

    // Answered, or nothing to ask (no data directory). The SDK's load routine waits for it.
    static bool Finished();
    // An answer is stored (a preset one is stored first).
    static bool Answered();
    // The player said no to analytics (the game's own event log then stops too; before any
    // answer only it is written, never an outside service).
    static bool Refused();
    // Whether the player's answer lets events out / lets ads be personalised now.
    static bool AnalyticsAllowed();
    static bool PersonalisedAdsAllowed();

    // Saves both answers and hands the analytics one to the game's settings switch.
    static void Answer(bool analytics, bool personalisedAds);
    // The settings panel's switches: each changes one answer.
    static void SetAnalytics(bool allowed);
    static void SetPersonalisedAds(bool allowed);

    static constexpr const char* kAnalyticsKey = "consent_analytics";
    static constexpr const char* kPersonalisedAdsKey = "consent_personalised_ads";

private:
    static bool AsksNobody();
    static void ApplyPreset();
};

}  // namespace bw
