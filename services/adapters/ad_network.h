#pragma once
// AdNetwork: the ad-mediation SDK behind one small interface. The ad manager is its only
// caller; what it talks to is the network that was made current: on the desktop the house-ad
// network (house_ad_network.h), on a phone a mediation SDK behind the same calls.
//
//     AdNetwork* network = AdNetwork::Current();
//     int id = network->AddListener({.loaded = [](AdFormat f) { ... }, ...});
//     network->Initialize();                    // the SDK key is the network's configuration
//     network->Load(AdFormat::Rewarded);
//     if (network->IsReady(AdFormat::Rewarded)) network->Show(AdFormat::Rewarded);
//
// The ad units, the SDK key and every other identifier are the network's own configuration:
// nothing in this interface carries them and nothing may log them. Callbacks arrive on the
// game's main thread, from the network's own per-frame work, never inside the call that caused
// them.

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace bw {

// The three kinds of ad unit.
enum class AdFormat { Rewarded, Interstitial, Banner };

// "rewarded", "interstitial", "banner".
const char* AdFormatName(AdFormat format);

// Why a load or a display failed: the network's code and its words.
struct AdError {
    int code = 0;
    std::string message;
};

// What the ad said the player earned (the game ignores both).
struct AdReward {
    std::string label;
    int amount = 0;
};

// A paid impression, as the network reports it.
struct AdImpression {
    AdFormat format = AdFormat::Rewarded;
    std::string networkName;
    double revenue = 0.0;  // in the account's currency
};

// One listener's callbacks; any may be left empty.
struct AdNetworkListener {
    std::function<void()> initialized;
    std::function<void(AdFormat)> loaded;
    std::function<void(AdFormat, const AdError&)> loadFailed;
    std::function<void(AdFormat)> displayed;
    std::function<void(AdFormat, const AdError&)> displayFailed;
    std::function<void(AdFormat)> hidden;
    std::function<void(const AdReward&)> rewardEarned;
    std::function<void(const AdImpression&)> revenuePaid;
};

class AdNetwork {
public:
    virtual ~AdNetwork();

    // The network the game uses, or null when none is attached.
    static AdNetwork* Current();
    // Makes network the current one (null detaches). The previous one is not told.
    static void SetCurrent(AdNetwork* network);

    // Starts the SDK with its configured key; `initialized` follows.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    // Asks for an ad of a full-screen format (rewarded or interstitial); `loaded` or
    // `loadFailed` follows. At most one ad per format is kept loaded.
    virtual void Load(AdFormat format) = 0;
    virtual bool IsReady(AdFormat format) const = 0;
    // Shows the loaded ad of a full-screen format: `displayed`, later `hidden`, and for a
    // rewarded ad watched to its end `rewardEarned`; `displayFailed` instead when it cannot.
    virtual void Show(AdFormat format) = 0;
    // True while a full-screen ad covers the game.
    virtual bool IsShowing() const = 0;

    // The banner at the bottom of the screen: created once with its background colour, then
    // shown and hidden; destroyed for good.
    virtual void CreateBanner(const glm::vec4& backgroundColor) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual bool IsBannerShown() const = 0;
    // The banner's height in interface canvas units while it is shown, else 0 (the game's
    // interface keeps clear of it).
    virtual float BannerHeight() const = 0;

    // Listeners get every callback from now on; the id removes them again.
    int AddListener(AdNetworkListener listener);
    void RemoveListener(int id);

protected:
    // Each callback goes to every listener, in the order they were added. A listener may add
    // or remove listeners while it is called.
    void NotifyInitialized();
    void NotifyLoaded(AdFormat format);
    void NotifyLoadFailed(AdFormat format, const AdError& error);
    void NotifyDisplayed(AdFormat format);
    void NotifyDisplayFailed(AdFormat format, const AdError& error);
    void NotifyHidden(AdFormat format);
    void NotifyRewardEarned(const AdReward& reward);
    void NotifyRevenuePaid(const AdImpression& impression);

private:
    template <class Call>
    void Notify(const Call& call);

    struct Entry {
        int id = 0;
        AdNetworkListener listener;
    };
    std::vector<Entry> listeners;
    int nextListenerId = 1;
};

}  // namespace bw
