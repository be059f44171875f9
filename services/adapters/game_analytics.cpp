/*
 * Gives out the current analytics service and implements the desktop one, which turns calls into
 * records on its channel. A service set through SetCurrent is not owned here and takes precedence
 * over the built-in desktop one.
 */
#include "services/adapters/game_analytics.h"

#include <utility>

#include <fmt/format.h>

#include "services/adapters/ad_network.h"

namespace bw {

namespace {

GameAnalytics* currentService = nullptr;

}  // namespace

GameAnalytics::~GameAnalytics() {
    // Destroying a service that has already been replaced must leave its successor in place.
    if (currentService == this) {
        currentService = nullptr;
    }
}

GameAnalytics& GameAnalytics::Current() {
    if (currentService) {
        return *currentService;
    }
    static DesktopGameAnalytics desktop;
    return desktop;
}

void GameAnalytics::SetCurrent(GameAnalytics* service) { currentService = service; }

DesktopGameAnalytics::~DesktopGameAnalytics() {
    // The listener captures this, so it has to go before the object does. A network that is no
    // longer current may already be destroyed, so its pointer is compared but not followed.
    if (subscribed && subscribed == AdNetwork::Current()) {
        subscribed->RemoveListener(listenerId);
    }
}

void DesktopGameAnalytics::Initialize(std::string_view gameKey, std::string_view secretKey) {
    initialized = true;
    const bool configured = !gameKey.empty() && !secretKey.empty();
    channel.Send("initialize", {{"build", build}, {"keys_configured", configured ? "true" : "false"}});
}

void DesktopGameAnalytics::SubscribeAdRevenue() {
    AdNetwork* network = AdNetwork::Current();
    // Subscribing twice to one network would record each impression twice.
    if (!network || network == subscribed) {
        return;
    }
    subscribed = network;
    AdNetworkListener listener;
    listener.revenuePaid = [this](const AdImpression& impression) {
        channel.Send("ad_revenue", {{"ad_format", AdFormatName(impression.format)},
                                    {"ad_source", impression.networkName},
                                    {"revenue", fmt::format("{}", impression.revenue)}});
    };
    listenerId = network->AddListener(std::move(listener));
}

}  // namespace bw
