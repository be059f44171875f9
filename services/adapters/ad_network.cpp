/*
 * Holds the pointer to the current ad network and delivers network events to registered listeners.
 * An implementation derives from AdNetwork and calls the protected Notify methods, which all go
 * through one template that walks the listener list in order of registration. The current network
 * is not owned here; its destructor detaches it.
 */
#include "services/adapters/ad_network.h"

#include <algorithm>

namespace bw {

namespace {

AdNetwork* currentNetwork = nullptr;

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Banner: return "banner";
    }
    return "?";
}

AdNetwork::~AdNetwork() {
    // A network that is no longer current must leave its successor in place.
    if (currentNetwork == this) {
        currentNetwork = nullptr;
    }
}

AdNetwork* AdNetwork::Current() { return currentNetwork; }

void AdNetwork::SetCurrent(AdNetwork* network) { currentNetwork = network; }

int AdNetwork::AddListener(AdNetworkListener listener) {
    // Ids count upwards and are not reused, so removing an old id cannot hit a newer listener.
    const int id = nextListenerId++;
    listeners.push_back({id, std::move(listener)});
    return id;
}

void AdNetwork::RemoveListener(int id) {
    std::erase_if(listeners, [id](const Entry& entry) { return entry.id == id; });
}

template <class Call>
void AdNetwork::Notify(const Call& call) {
    // A listener may add or remove listeners: walk a copy.
    const std::vector<Entry> current = listeners;
    // Because of the copy, a listener removed during the walk still gets this event, and one added
    // during it first hears the next.
    for (const Entry& entry : current) {
        call(entry.listener);
    }
}

void AdNetwork::NotifyInitialized() {
    Notify([](const AdNetworkListener& l) {
        // Calling an empty std::function throws, so unset callbacks are skipped here and in the
        // methods below.
        if (l.initialized) l.initialized();
    });
}

void AdNetwork::NotifyLoaded(AdFormat format) {
    Notify([format](const AdNetworkListener& l) {
        if (l.loaded) l.loaded(format);
    });
}

void AdNetwork::NotifyLoadFailed(AdFormat format, const AdError& error) {
    Notify([format, &error](const AdNetworkListener& l) {
        if (l.loadFailed) l.loadFailed(format, error);
    });
}

void AdNetwork::NotifyDisplayed(AdFormat format) {
    Notify([format](const AdNetworkListener& l) {
        if (l.displayed) l.displayed(format);
    });
}

void AdNetwork::NotifyDisplayFailed(AdFormat format, const AdError& error) {
    Notify([format, &error](const AdNetworkListener& l) {
        if (l.displayFailed) l.displayFailed(format, error);
    });
}

void AdNetwork::NotifyHidden(AdFormat format) {
    Notify([format](const AdNetworkListener& l) {
        if (l.hidden) l.hidden(format);
    });
}

void AdNetwork::NotifyRewardEarned(const AdReward& reward) {
    Notify([&reward](const AdNetworkListener& l) {
        if (l.rewardEarned) l.rewardEarned(reward);
    });
}

void AdNetwork::NotifyRevenuePaid(const AdImpression& impression) {
    Notify([&impression](const AdNetworkListener& l) {
        if (l.revenuePaid) l.revenuePaid(impression);
    });
}

}  // namespace bw
