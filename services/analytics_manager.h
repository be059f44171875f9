#pragma once
// AnalyticsManager: starts the analytics providers in their fixed order, attribution, game
// analytics, social, and keeps the game's genre for them.
//
//     AnalyticsManager::Initialize(settings);

#include <array>
#include <string_view>

#include "services/orvane_settings.h"

namespace bw {

// One outside service the manager starts.
class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual const char* Name() const = 0;
    virtual void Initialize(const OrvaneSettings& settings) = 0;
};

// The attribution service starts itself each time the app comes to the front.
class AttributionAnalyticsProvider : public AnalyticsProvider {
public:
    const char* Name() const override { return "attribution"; }
    void Initialize(const OrvaneSettings&) override {}
};

// Sets the build of every platform to the app's version, starts the service with this
// platform's keys and subscribes it to the ad network's impression revenue.
class GameAnalyticsProvider : public AnalyticsProvider {
public:
    const char* Name() const override { return "game analytics"; }
    void Initialize(const OrvaneSettings& settings) override;
};

// Starts the social SDK, without callbacks.
class SocialAnalyticsProvider : public AnalyticsProvider {
public:
    const char* Name() const override { return "social"; }
    void Initialize(const OrvaneSettings& settings) override;
};

class AnalyticsManager {
public:
    static void Initialize(const OrvaneSettings& settings);
    static inline GameGenre gameGenre = GameGenre::Idle;
    static inline bool initialized = false;

    // The providers, in the order they start.
    static std::array<AnalyticsProvider*, 3> Providers();
};

}  // namespace bw
