/*
 * Starts the outside analytics services through one interface: Initialize hands the same settings
 * to each provider in the order of the array, then keeps the genre and marks the manager as
 * initialized.
 */
#include "services/analytics_manager.h"

#include "engine/platform/platform_services.h"
#include "services/adapters/game_analytics.h"
#include "services/adapters/social_sdk.h"

namespace bw {

void GameAnalyticsProvider::Initialize(const OrvaneSettings& settings) {
    GameAnalytics& service = GameAnalytics::Current();
    // Set before the service starts, so that it starts with its build known.
    service.SetBuildAllPlatforms(PlatformServices::AppVersion());
#if defined(__APPLE__)
    service.Initialize(settings.analyticsIosGameKey, settings.analyticsIosSecretKey);
#else
    // Desktop Linux ships beside the Android build and shares its game.
    service.Initialize(settings.analyticsAndroidGameKey, settings.analyticsAndroidSecretKey);
#endif
    service.SubscribeAdRevenue();
}

void SocialAnalyticsProvider::Initialize(const OrvaneSettings& settings) {
    SocialSdk::Current().Initialize(settings.socialAppId);
}

std::array<AnalyticsProvider*, 3> AnalyticsManager::Providers() {
    // Statics are built on the first call and last for the process, so the returned pointers stay
    // valid and callers must not delete them.
    static AttributionAnalyticsProvider attribution;
    static GameAnalyticsProvider gameAnalytics;
    static SocialAnalyticsProvider social;
    return {&attribution, &gameAnalytics, &social};
}

void AnalyticsManager::Initialize(const OrvaneSettings& settings) {
    for (AnalyticsProvider* provider : Providers()) {
        provider->Initialize(settings);
    }
    gameGenre = settings.gameGenre;
    initialized = true;
}

}  // namespace bw
