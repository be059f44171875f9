#pragma once
// SocialSdk: the social SDK behind one small interface: initialised once with its application
// identifier (configuration, never logged), then app events with a value to sum and a
// parameter set. The desktop's writes them to the event log under the channel "social"; its
// initialisation notes only whether an identifier was configured.
//
//     SocialSdk::Current().Initialize(settings.socialAppId);
//     SocialSdk::Current().LogAppEvent(SocialSdk::kAchievementUnlocked, 1.0, {});

#include <string>
#include <string_view>

#include "services/adapters/analytics_adapter.h"
#include "services/adapters/service_channel.h"

namespace bw {

class SocialSdk {
public:
    virtual ~SocialSdk();

    static SocialSdk& Current();
    static void SetCurrent(SocialSdk* service);

    // Without callbacks.
    virtual void Initialize(std::string_view appId) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void LogAppEvent(std::string_view name, double valueToSum, const AnalyticsParameters& parameters) = 0;

    // The SDK's standard event of an unlocked achievement.
    static constexpr const char* kAchievementUnlocked = "achievement_unlocked";
};

class DesktopSocialSdk : public SocialSdk {
public:
    void Initialize(std::string_view appId) override;
    bool IsInitialized() const override { return initialized; }
    void LogAppEvent(std::string_view name, double valueToSum, const AnalyticsParameters& parameters) override;

private:
    ServiceChannel channel{"social"};
    bool initialized = false;
};

}  // namespace bw
