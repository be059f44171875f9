#pragma once
// GameAnalytics: the game-analytics service behind one small interface: the build string, the
// start with the game key and secret key of the platform (configuration, never logged), a
// subscription to the ad network's impression revenue, and design events by name.
//
//     GameAnalytics& service = GameAnalytics::Current();
//     service.SetBuildAllPlatforms("1.4.0");
//     service.Initialize(gameKey, secretKey);
//     service.SubscribeAdRevenue();
//     service.NewDesignEvent("ad_impressions_1");
//
// The desktop's writes to the event log under the channel "game_analytics": its start (the
// build, and whether keys were configured), every paid impression the current ad network
// reports, and the design events.

#include <string>
#include <string_view>

#include "services/adapters/service_channel.h"

namespace bw {

class AdNetwork;

class GameAnalytics {
public:
    virtual ~GameAnalytics();

    static GameAnalytics& Current();
    static void SetCurrent(GameAnalytics* service);

    virtual void SetBuildAllPlatforms(std::string_view build) = 0;
    virtual void Initialize(std::string_view gameKey, std::string_view secretKey) = 0;
    virtual bool IsInitialized() const = 0;
    // Listens to the revenue-paid events of the current ad network (again when it changed).
    virtual void SubscribeAdRevenue() = 0;
    virtual void NewDesignEvent(std::string_view name) = 0;
};

class DesktopGameAnalytics : public GameAnalytics {
public:
    ~DesktopGameAnalytics() override;

    void SetBuildAllPlatforms(std::string_view newBuild) override { build = newBuild; }
    void Initialize(std::string_view gameKey, std::string_view secretKey) override;
    bool IsInitialized() const override { return initialized; }
    void SubscribeAdRevenue() override;
    void NewDesignEvent(std::string_view name) override { channel.Send(name); }

    const std::string& Build() const { return build; }

private:
    ServiceChannel channel{"game_analytics"};
    std::string build;
    bool initialized = false;
    AdNetwork* subscribed = nullptr;
    int listenerId = 0;
};

}  // namespace bw
