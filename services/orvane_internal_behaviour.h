#pragma once
// OrvaneInternalBehaviour: the maker SDK's bootstrap, one persistent object at the root of the
// first scene. At creation it checks its place, loads the SDK settings (orvane_settings.h) and
// becomes the single instance (a copy in a later scene removes its own object); then its load
// routine, over several frames and in this order:
//   1. detects the first run (orvane::Settings);
//   2. waits until the player has answered the tracking consent (tracking_consent.h);
//   3. starts the analytics providers (AnalyticsManager);
//   4. on the first run only, reports the install's attribution: the app-metrics event
//      "adjust_info" at once and the event-analytics one through the gate;
//   5. sets the reminder time and registers the reminders (NotificationController), unless the
//      time is "skip";
//   6. logs "OrvaneSDK initialized! Version:1.5.0" in green.
// Each time the app comes back to the front it starts the attribution service.
//
// A misplaced object or a missing settings file stops the start with an error.

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "services/orvane_settings.h"

namespace bw {

class OrvaneInternalBehaviour : public Component {
public:
    // ---- set by the scene ----
    std::string settingsAsset = "orvane_settings.json";  // in assets/

    // ---- kept ----
    OrvaneSettings settings;
    bool loaded = false;           // the load routine ran to its end
    bool failed = false;           // the start was stopped

    static inline OrvaneInternalBehaviour* instance = nullptr;
    // Where settingsAsset is looked for (tests point elsewhere).
    static std::filesystem::path AssetsDirectory();

    // The line of step 6.
    static std::string InitializedLine();

    // ---- lifecycle ----
    const char* TypeName() const override { return "OrvaneInternalBehaviour"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    Routine LoadRoutine();
    Routine NotificationsRoutine();
    void ReportAttribution();
    void StopStart(const std::string& error);
};

}  // namespace bw
