#pragma once
// HouseAdNetwork: the desktop's ad network. It serves our own "house" ads, drawn by the
// interface toolkit on a canvas of their own above the game's: a full-screen ad (a picture of
// one of our bridges, a headline, a countdown, a skip control during the countdown and a close
// control after it) and a banner strip at the bottom of the screen. A rewarded ad watched to
// the end of its countdown earns its reward (rewardDelaySeconds later); skipped earlier it
// earns nothing. How fast ads load, how often they fill and fail, and with which codes comes
// from house_ads.json in the data directory (house_ad_settings.h); the first run writes the
// defaults there (from assets/house_ads.json).
//
// It is a component of the persistent ads object, beside the ad manager; the first one to wake
// becomes the current AdNetwork, later copies stay passive. Its timers run on the game clock,
// so a run at another time scale sees the same ads at the same game times. The game goes on
// under an ad (the ad's canvas catches every tap) until the player closes it.
//
//     HouseAdNetwork* house = HouseAdNetwork::instance;
//     if (house->IsShowing() && house->CanClose()) house->Close();   // what the × does

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "services/adapters/ad_network.h"
#include "services/adapters/house_ad_settings.h"

namespace bw {

class HouseAdNetwork : public Component, public AdNetwork {
public:
    // ---- set by the scene ----
    GameObject* adScreen = nullptr;         // the full-screen ad, hidden while none shows
    GameObject* adPicture = nullptr;        // picture
    GameObject* adHeadline = nullptr;       // label
    GameObject* countdownText = nullptr;    // label (on it or below): whole seconds left
    GameObject* countdownRing = nullptr;    // filled picture: share of the countdown left
    GameObject* rewardNote = nullptr;       // shown for rewarded ads; its label says what watching earns
    GameObject* skipButton = nullptr;       // shown during the countdown
    GameObject* closeButton = nullptr;      // shown after it
    GameObject* banner = nullptr;           // the strip at the bottom, hidden until shown
    GameObject* bannerBackground = nullptr; // picture taking the banner's background colour
    float bannerHeight = 150.0f;            // canvas units the banner covers
    // What the ads show, in turn: a picture and a headline (a text identifier) each.
    std::vector<std::string> adPictures;
    std::vector<int> adHeadlineTextIDs;
    std::string settingsFile = "house_ads.json";  // in the data directory
    // The reward note's texts (identifiers): during the countdown ("{}" in the text is the
    // seconds left) and after it.
    int rewardPendingTextID = 621;
    int rewardEarnedTextID = 622;

    // ---- kept ----
    HouseAdSettings settings;
    int shownCount[2] = {0, 0};             // full-screen ads shown, by format (rewarded, interstitial)
    int loadRequests[2] = {0, 0};           // loads asked for, by format
    int rewardsEarned = 0;
    int personalisedShown = 0;              // ads shown with the player's consent to personalised ads
    int nonPersonalisedShown = 0;           // and without it

    // The first network that woke, or null.
    static inline HouseAdNetwork* instance = nullptr;

    // ---- operations ----
    // Replaces the settings (tests; the component reads its file when it wakes).
    void ApplySettings(const HouseAdSettings& newSettings);
    // The close control: ends the ad once its countdown is over; false (nothing) before.
    bool Close();
    // The skip control: ends the ad at once; before the end of the countdown it earns nothing.
    void Skip();
    bool CanClose() const { return showing && countdownDone; }
    // Seconds of the countdown left (0 when none shows).
    float CountdownLeft() const;
    AdFormat ShowingFormat() const { return showingFormat; }
    // Registers "HouseAdNetwork.Close" and "HouseAdNetwork.Skip" for scene controls.
    static void RegisterActions();

    // ---- AdNetwork ----
    void Initialize() override;
    bool IsInitialized() const override { return initialized; }
    void Load(AdFormat format) override;
    bool IsReady(AdFormat format) const override;
    void Show(AdFormat format) override;
    bool IsShowing() const override { return showing; }
    void CreateBanner(const glm::vec4& backgroundColor) override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool IsBannerShown() const override { return bannerShown; }
    float BannerHeight() const override { return bannerShown ? bannerHeight : 0.0f; }

    // ---- lifecycle ----
    const char* TypeName() const override { return "HouseAdNetwork"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        UnitState state = UnitState::Idle;
        float waited = 0.0f;  // game seconds since the load began
    };

    void ReadSettingsFile();
    Unit& UnitOf(AdFormat format) { return format == AdFormat::Rewarded ? rewarded : interstitial; }
    const Unit& UnitOf(AdFormat format) const { return format == AdFormat::Rewarded ? rewarded : interstitial; }
    const HouseAdSettings::Format& FormatSettings(AdFormat format) const;
    const std::string& UnitId(AdFormat format) const;
    void RunLoad(AdFormat format, float seconds);
    void RunShowing(float seconds);
    void Present();
    void EndShowing();
    int NextFailureCode();
    // Draws against a rate without touching the random source at 0 and 1.
    static bool Happens(float rate);
    // Calls for the next Update: the network answers later, never inside the call.
    void Later(std::function<void()> call) { queued.push_back(std::move(call)); }

    Unit rewarded;
    Unit interstitial;
    bool initializing = false;
    bool initialized = false;
    float initWaited = 0.0f;
    bool showing = false;
    AdFormat showingFormat = AdFormat::Rewarded;
    float shownSeconds = 0.0f;
    bool countdownDone = false;
    bool rewardPending = false;
    float rewardWaited = 0.0f;
    int shownSecondsLabel = -1;
    size_t failureIndex = 0;
    size_t contentIndex = 0;
    bool bannerCreated = false;
    bool bannerDestroyed = false;
    bool bannerShown = false;
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> running;  // the calls of this Update, reused
};

}  // namespace bw
