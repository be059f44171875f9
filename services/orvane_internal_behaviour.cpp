/*
 * Brings the SDK services up in a fixed order from a single persistent object. Awake validates the
 * object's place and settings, claims the instance and starts LoadRoutine, which waits for consent
 * before it initializes analytics and then sets up reminders. The failed flag links these steps:
 * it keeps the load from being marked as finished and stops OnApplicationPause from starting
 * attribution.
 */
#include "services/orvane_internal_behaviour.h"

#include <algorithm>
#include <cctype>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "services/adapters/app_metrics.h"
#include "services/adapters/attribution.h"
#include "services/adapters/event_analytics.h"
#include "services/adapters/game_analytics.h"
#include "services/analytics_manager.h"
#include "services/event_analytics_gate.h"
#include "services/notification_controller.h"
#include "services/orvane.h"
#include "services/tracking_consent.h"

namespace bw {

namespace {

std::string Lowered(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

}  // namespace

std::filesystem::path OrvaneInternalBehaviour::AssetsDirectory() { return std::filesystem::path(BW_SOURCE_DIR) / "assets"; }

std::string OrvaneInternalBehaviour::InitializedLine() {
    return Orvane::ColoredText(0x00, 0xFF, 0x00, std::string("OrvaneSDK initialized! Version:") + Orvane::Version);
}

void OrvaneInternalBehaviour::Reflect(FieldVisitor& visitor) {
    visitor.Field("settingsAsset", settingsAsset);
}

// Marks the start as failed even when no engine is running, in which case there is nothing to
// quit. It does not unwind the caller, so Awake must return right after calling it.
void OrvaneInternalBehaviour::StopStart(const std::string& error) {
    failed = true;
    Log::Error(error);
    if (Engine* engine = Engine::Current()) {
        engine->RequestQuit();
    }
}

void OrvaneInternalBehaviour::Awake() {
    if (gameObject()->Parent() != nullptr) {
        StopStart("The Orvane SDK object must be at the root level of its scene.");
        return;
    }
    const Engine* engine = Engine::Current();
    std::vector<std::string> problems;
    std::optional<OrvaneSettings> found = OrvaneSettings::Load(
        AssetsDirectory() / settingsAsset, engine ? engine->DataDirectory() : std::filesystem::path(), &problems);
    if (!found) {
        StopStart("Cannot find Orvane settings file.");
        return;
    }
    for (const std::string& problem : problems) {
        Log::Warningf("Orvane settings: {}", problem);
    }
    // This comes before any shared state is touched, so a duplicate removes itself without
    // changing the live instance or starting a second load routine.
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    // The settings must be in place before LoadRoutine starts, as it passes them to the analytics
    // providers and reads the reminder time from them.
    settings = std::move(*found);
    instance = this;
    DontDestroyOnLoad(gameObject());
    // Only the desktop implementation has this interval; with any other one the cast gives null
    // and the setting has no effect.
    if (auto* desktop = dynamic_cast<DesktopEventAnalytics*>(&EventAnalytics::Current())) {
        desktop->checkSeconds = settings.eventAnalyticsCheckSeconds;
    }
    StartRoutine(LoadRoutine());
}

void OrvaneInternalBehaviour::OnDestroy() {
    // A duplicate being destroyed must leave the live instance registered.
    if (instance == this) {
        instance = nullptr;
    }
}

void OrvaneInternalBehaviour::Update() {
    // The ad network arrives with the first bridge scene; the game-analytics service listens to
    // its impression revenue from then on.
    if (AnalyticsManager::initialized && TrackingConsent::AnalyticsAllowed()) {
        // Called on each frame while both conditions hold, so subscribing has to tolerate repeated
        // calls.
        GameAnalytics::Current().SubscribeAdRevenue();
    }
}

void OrvaneInternalBehaviour::OnApplicationPause(bool paused) {
    // Acts only on the return to the front, and not after a failed start.
    if (!paused && !failed) {
        Attribution::Current().Start({.production = true, .logSuppressed = true, .preinstallTracking = true});
    }
}

Routine OrvaneInternalBehaviour::LoadRoutine() {
    // Call this once per run. It stores the keys it looks for, so a second call would find them
    // and clear IsFirstRun before the check below.
    orvane::Settings::DetectFirstRun();
    co_await WaitUntil([] { return TrackingConsent::Finished(); });
    AnalyticsManager::Initialize(settings);
    if (orvane::Settings::IsFirstRun) {
        ReportAttribution();
    }
    co_await NotificationsRoutine();
    // A co_return inside NotificationsRoutine ends only that routine, so its failure is passed on
    // through the flag. Then loaded stays false and the initialized line is not logged.
    if (failed) {
        co_return;
    }
    Log::Info(InitializedLine());
    loaded = true;
}

void OrvaneInternalBehaviour::ReportAttribution() {
    Log::Info("[Orvane SDK] First run");
    const std::optional<AttributionInfo> info = Attribution::Current().CurrentAttribution();
    // Gives the text "empty" both when there is no attribution and when the field is blank. With
    // only the network known, the campaign and creative are still sent, each as "empty".
    const auto valueOr = [](const std::optional<AttributionInfo>& known, std::string AttributionInfo::*field) {
        return known && !((*known).*field).empty() ? (*known).*field : std::string("empty");
    };
    const AnalyticsParameters parameters = {{"adjust_network", valueOr(info, &AttributionInfo::network)},
                                            {"adjust_campaign", valueOr(info, &AttributionInfo::campaign)},
                                            {"adjust_creative", valueOr(info, &AttributionInfo::creative)}};
    for (const auto& [key, value] : parameters) {
        Log::Infof("[Orvane SDK] {}: {}", key, value);
    }
    AppMetrics::Current().ReportEvent("adjust_info", parameters);
    AppMetrics::Current().SendEventsBuffer();
    std::string error;
    // The action holds its own copy of the parameters, so it stays valid if the gate runs it after
    // this method has returned. The error string is captured by nothing and serves only the
    // immediate result.
    const bool queued = EventAnalyticsGate::EnqueueAction(
        [parameters] {
            EventAnalytics::Current().LogEvent("adjust_info", parameters);
            Log::Info("[Orvane SDK] the attribution campaign event was sent");
        },
        &error);
    if (!queued) {
        Log::Error("[Orvane SDK] ERROR " + error);
    }
}

Routine OrvaneInternalBehaviour::NotificationsRoutine() {
    NotificationController* controller = NotificationController::instance;
    // Compared in lower case, so "Skip" and "SKIP" also turn the reminders off. A scene without a
    // controller takes the same path, which is not a failure.
    if (!controller || Lowered(settings.pushNotificationTime) == Orvane::SkipTag) {
        co_await NextFrame();
        co_return;
    }
    // The reason is already logged by SetNotificationTime. Unlike StopStart, this failure does not
    // ask the engine to quit.
    if (!NotificationController::SetNotificationTime(settings.pushNotificationTime)) {
        failed = true;
        co_return;
    }
    // Copied before registration because the channel's key and name are built from these two
    // values.
    controller->packageIdentifier = settings.packageIdentifier;
    controller->productName = settings.productName;
    co_await controller->RegisterNotifications();
}

}  // namespace bw
