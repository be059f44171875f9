/*
 * Simulates an ad network with timers and drives the scene objects that draw its ads. Update
 * advances start-up, loads, the ad on screen and the pending reward, in that order, after
 * delivering the answers queued by the previous calls. Each full-screen format has one unit that
 * goes from Idle to Loading to Ready, and Show spends it. An ad on screen is run by RunShowing
 * until Close or Skip leads to EndShowing. The reward has its own timer, so it outlives the ad
 * that earned it.
 */
#include "services/adapters/house_ad_network.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "localization/localization_manager.h"
#include "services/tracking_consent.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

// The defaults a first run copies into the data directory.
const fs::path kDefaultSettings = fs::path(BW_SOURCE_DIR) / "assets" / "house_ads.json";

// Scene references may be null, here and in the helpers below, so a scene can leave out parts of
// the ad. An object already in the wanted state is left alone.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

// The label on the object or below it.
void SetLabel(GameObject* object, std::string_view text) {
    if (UiText* label = object ? object->GetComponentInChildren<UiText>(true) : nullptr) {
        label->SetText(text);
    }
}

void SetPicture(GameObject* object, const std::string& sprite) {
    if (UiImage* image = object ? object->GetComponent<UiImage>() : nullptr) {
        image->SetSprite(sprite);
    }
}

void SetFill(GameObject* object, float amount) {
    if (UiImage* image = object ? object->GetComponent<UiImage>() : nullptr) {
        image->SetFillAmount(amount);
    }
}

// Slot of the per-format counters. A banner would land in slot 1 too, so Load and Show return for
// banners before they count.
int FormatIndex(AdFormat format) { return format == AdFormat::Rewarded ? 0 : 1; }

// The words that go with the codes the settings may name.
const char* FailureMessage(int code) {
    switch (code) {
        case 204: return "no fill";
        case -1: return "unspecified error";
        case -1001: return "load timed out";
        case -1009: return "no network connection";
        case -5: return "ad unit not configured";
        case -23: return "fullscreen ad could not be shown";
        case -24: return "no ad is loaded";
        case -25: return "another ad is showing";
        default: return "ad failed";
    }
}

}  // namespace

// Offers just the fields a scene sets; counters, timers and unit states stay out.
void HouseAdNetwork::Reflect(FieldVisitor& visitor) {
    visitor.Field("adScreen", adScreen);
    visitor.Field("adPicture", adPicture);
    visitor.Field("adHeadline", adHeadline);
    visitor.Field("countdownText", countdownText);
    visitor.Field("countdownRing", countdownRing);
    visitor.Field("rewardNote", rewardNote);
    visitor.Field("skipButton", skipButton);
    visitor.Field("closeButton", closeButton);
    visitor.Field("banner", banner);
    visitor.Field("bannerBackground", bannerBackground);
    visitor.Field("bannerHeight", bannerHeight);
    visitor.Field("adPictures", adPictures);
    visitor.Field("adHeadlineTextIDs", adHeadlineTextIDs);
    visitor.Field("settingsFile", settingsFile);
    visitor.Field("rewardPendingTextID", rewardPendingTextID);
    visitor.Field("rewardEarnedTextID", rewardEarnedTextID);
}

// The result of Close is dropped, so a tap on the control before the countdown ends simply does
// nothing.
void HouseAdNetwork::RegisterActions() {
    UiActions::Register<HouseAdNetwork>("HouseAdNetwork.Close", UiArgumentKind::None,
                                        [](HouseAdNetwork& network, const UiArgument&) { network.Close(); });
    UiActions::Register<HouseAdNetwork>("HouseAdNetwork.Skip", UiArgumentKind::None,
                                        [](HouseAdNetwork& network, const UiArgument&) { network.Skip(); });
}

// ---- Lifecycle ----

void HouseAdNetwork::Awake() {
    // Hiding comes before the early return so that a passive copy does not leave its own ad
    // objects visible.
    SetShown(adScreen, false);
    SetShown(banner, false);
    if (instance || AdNetwork::Current()) {
        return;  // a copy in a later scene: the first network keeps serving
    }
    instance = this;
    AdNetwork::SetCurrent(this);
    ReadSettingsFile();
}

void HouseAdNetwork::OnDestroy() {
    // Each pointer is cleared only by the object it names, so destroying a passive copy does not
    // unseat the serving network.
    if (instance == this) {
        instance = nullptr;
    }
    if (AdNetwork::Current() == this) {
        AdNetwork::SetCurrent(nullptr);
    }
}

void HouseAdNetwork::ReadSettingsFile() {
    const Engine* engine = Engine::Current();
    fs::path file = kDefaultSettings;
    if (engine && !engine->DataDirectory().empty()) {
        file = engine->DataDirectory() / settingsFile;
        std::error_code error;
        // An existing file is never overwritten, so edited settings survive later runs. If the
        // copy fails, the defaults are read from their source instead.
        if (!fs::exists(file, error) && fs::exists(kDefaultSettings, error)) {
            fs::copy_file(kDefaultSettings, file, error);
            if (!error) {
                Log::Infof("house ads: wrote the default settings to {}", file.string());
            } else {
                file = kDefaultSettings;
            }
        }
    }
    std::vector<std::string> problems;
    settings = HouseAdSettings::ReadFile(file, &problems);
    for (const std::string& problem : problems) {
        Log::Warning("house ads: " + problem);
    }
}

// Running timers compare against the settings on each Update, so new durations also apply to a
// load or countdown already under way.
void HouseAdNetwork::ApplySettings(const HouseAdSettings& newSettings) { settings = newSettings; }

void HouseAdNetwork::Update() {
    // The answers of the last frame's calls.
    running.swap(queued);
    // The swap above lets a call queue further ones: they go into the other vector, wait for the
    // next Update and cannot disturb this loop.
    for (const auto& call : running) {
        call();
    }
    running.clear();

    const float seconds = Time::deltaTime;
    if (initializing) {
        initWaited += seconds;
        if (initWaited >= settings.initializeSeconds) {
            initializing = false;
            // Set before the notification, so IsInitialized already answers true to whoever hears
            // it.
            initialized = true;
            NotifyInitialized();
        }
    }
    if (initialized) {
        RunLoad(AdFormat::Interstitial, seconds);
        RunLoad(AdFormat::Rewarded, seconds);
    }
    if (showing) {
        RunShowing(seconds);
    }
    // Does not depend on showing, so closing the ad during the delay keeps the reward. When the
    // countdown ends in this same Update, the frame's seconds already count towards the delay.
    if (rewardPending) {
        rewardWaited += seconds;
        if (rewardWaited >= settings.rewardDelaySeconds) {
            rewardPending = false;
            ++rewardsEarned;
            NotifyRewardEarned({"reward", 1});
        }
    }
}

// ---- Start-up and loading ----

void HouseAdNetwork::Initialize() {
    if (initialized || initializing) {
        return;
    }
    if (!HouseAdSettings::IsSdkKey(settings.sdkKey)) {
        Log::Warning("house ads: no SDK key is configured (sdkKey in the settings); ads start anyway");
    }
    initializing = true;
    initWaited = 0.0f;
}

const HouseAdSettings::Format& HouseAdNetwork::FormatSettings(AdFormat format) const {
    return format == AdFormat::Rewarded ? settings.rewarded : settings.interstitial;
}

const std::string& HouseAdNetwork::UnitId(AdFormat format) const {
    switch (format) {
        case AdFormat::Rewarded: return settings.rewardedAdUnit;
        case AdFormat::Interstitial: return settings.interstitialAdUnit;
        case AdFormat::Banner: break;
    }
    return settings.bannerAdUnit;
}

void HouseAdNetwork::Load(AdFormat format) {
    if (format == AdFormat::Banner) {
        return;
    }
    // Counts requests rather than loads begun, so it also rises when the unit is busy or already
    // has an ad.
    ++loadRequests[FormatIndex(format)];
    Unit& unit = UnitOf(format);
    if (unit.state != UnitState::Idle) {
        return;  // one ad per format: a load under way or an ad waiting answers this request too
    }
    // A load may be asked for before start-up has finished: the unit stays in Loading, and its
    // wait begins once Update runs loads.
    unit.state = UnitState::Loading;
    unit.waited = 0.0f;
}

bool HouseAdNetwork::IsReady(AdFormat format) const {
    return format != AdFormat::Banner && UnitOf(format).state == UnitState::Ready;
}

void HouseAdNetwork::RunLoad(AdFormat format, float seconds) {
    Unit& unit = UnitOf(format);
    const HouseAdSettings::Format& behaviour = FormatSettings(format);
    // A negative loadSeconds models a request that is never answered: the unit stays in Loading
    // and no notification comes. With 0 the answer comes at the next Update that runs loads.
    if (unit.state != UnitState::Loading || behaviour.loadSeconds < 0.0f) {
        return;
    }
    unit.waited += seconds;
    if (unit.waited < behaviour.loadSeconds) {
        return;
    }
    // Checked only after the wait, so a badly configured unit fails as late as a real load would,
    // and before the draw, so it fails whatever the fill rate. The unit returns to Idle before the
    // notification, which lets a listener ask for the next load at once.
    if (!HouseAdSettings::IsAdUnitId(UnitId(format))) {
        unit.state = UnitState::Idle;
        NotifyLoadFailed(format, {-5, FailureMessage(-5)});
        return;
    }
    if (!Happens(behaviour.fillRate)) {
        unit.state = UnitState::Idle;
        const int code = NextFailureCode();
        NotifyLoadFailed(format, {code, FailureMessage(code)});
        return;
    }
    unit.state = UnitState::Ready;
    NotifyLoaded(format);
}

int HouseAdNetwork::NextFailureCode() {
    if (settings.failureCodes.empty()) {
        return 204;
    }
    // Goes through the configured codes in turn, shared by both formats: with 204 and -1001, the
    // failures report 204, -1001, 204 and so on.
    const int code = settings.failureCodes[failureIndex % settings.failureCodes.size()];
    ++failureIndex;
    return code;
}

bool HouseAdNetwork::Happens(float rate) {
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return Random::Value() < rate;
}

// ---- Showing ----

void HouseAdNetwork::Show(AdFormat format) {
    if (format == AdFormat::Banner) {
        ShowBanner();
        return;
    }
    // Refused before the unit is touched, so an ad that is ready stays ready for a later Show.
    if (showing) {
        Later([this, format] { NotifyDisplayFailed(format, {-25, FailureMessage(-25)}); });
        return;
    }
    Unit& unit = UnitOf(format);
    if (unit.state != UnitState::Ready) {
        Later([this, format] { NotifyDisplayFailed(format, {-24, FailureMessage(-24)}); });
        return;
    }
    unit.state = UnitState::Idle;  // a shown ad is spent
    // Drawn after the unit went back to Idle, so a failed display uses up the ad as well and a new
    // load is needed.
    if (Happens(FormatSettings(format).displayFailureRate)) {
        const int code = settings.displayFailureCode;
        Later([this, format, code] { NotifyDisplayFailed(format, {code, FailureMessage(code)}); });
        return;
    }
    // These four have to be set before Present, which runs the first step of the countdown.
    // CountdownLeft gives 0 while showing is false, so the ad would count as watched to the end at
    // once.
    showing = true;
    showingFormat = format;
    shownSeconds = 0.0f;
    countdownDone = false;
    ++shownCount[FormatIndex(format)];
    Present();
    // Copied now, so settings replaced before the next Update do not change what this impression
    // pays. Listeners hear of the display before the revenue.
    const double revenue = FormatSettings(format).revenue;
    Later([this, format, revenue] {
        NotifyDisplayed(format);
        NotifyRevenuePaid({format, "house", revenue});
    });
}

void HouseAdNetwork::Present() {
    // House ads carry no profile of the player: one shown while the player refused
    // personalised ads is counted as what it is, and no answer ever changes what is shown.
    ++(TrackingConsent::PersonalisedAdsAllowed() ? personalisedShown : nonPersonalisedShown);
    // Pictures and headlines share one index, but each wraps at its own length. With 3 pictures
    // and 2 headlines, the fourth ad has index 3 and shows picture 0 with headline 1.
    if (!adPictures.empty()) {
        SetPicture(adPicture, adPictures[contentIndex % adPictures.size()]);
    }
    if (!adHeadlineTextIDs.empty()) {
        const int headline = adHeadlineTextIDs[contentIndex % adHeadlineTextIDs.size()];
        SetLabel(adHeadline, LocalizationManager::GetManager().GetLocalizedString(headline));
    }
    ++contentIndex;
    // No countdown gives -1, so the RunShowing call below is sure to write the labels, even if the
    // previous ad ended on the same number.
    shownSecondsLabel = -1;
    SetShown(skipButton, true);
    SetShown(closeButton, false);
    SetShown(rewardNote, showingFormat == AdFormat::Rewarded);
    SetShown(adScreen, true);
    // A step of zero seconds fills in the ring and labels before the first frame. An ad without a
    // countdown becomes closable right here.
    RunShowing(0.0f);
}

float HouseAdNetwork::CountdownLeft() const {
    if (!showing) {
        return 0.0f;
    }
    return std::max(0.0f, FormatSettings(showingFormat).countdownSeconds - shownSeconds);
}

void HouseAdNetwork::RunShowing(float seconds) {
    shownSeconds += seconds;
    const float countdown = FormatSettings(showingFormat).countdownSeconds;
    const float left = CountdownLeft();
    // Rounds up, so 4.2 seconds left reads 5, and 0 appears only once the countdown is really
    // over.
    const int wholeLeft = static_cast<int>(std::ceil(left));
    SetFill(countdownRing, countdown > 0.0f ? left / countdown : 0.0f);
    // The texts are rebuilt only when the whole second changes, while the ring above moves on
    // every call.
    if (wholeLeft != shownSecondsLabel) {
        shownSecondsLabel = wholeLeft;
        SetLabel(countdownText, std::to_string(wholeLeft));
        if (showingFormat == AdFormat::Rewarded) {
            const LocalizationManager& texts = LocalizationManager::GetManager();
            std::string note = texts.GetLocalizedString(wholeLeft > 0 ? rewardPendingTextID : rewardEarnedTextID);
            // Only the first "{}" is replaced; a text without one is shown as it is.
            const size_t at = note.find("{}");
            if (at != std::string::npos) {
                note.replace(at, 2, std::to_string(wholeLeft));
            }
            SetLabel(rewardNote, note);
        }
    }
    // countdownDone lets this happen once per ad, although RunShowing goes on until the ad is
    // closed. This is the one place where a reward is set pending, which is why an ad skipped
    // earlier earns nothing.
    if (!countdownDone && left <= 0.0f) {
        countdownDone = true;
        SetShown(skipButton, false);
        SetShown(closeButton, true);
        SetShown(countdownText, false);
        SetShown(countdownRing, false);
        if (showingFormat == AdFormat::Rewarded) {
            rewardPending = true;
            rewardWaited = 0.0f;
        }
    }
}

bool HouseAdNetwork::Close() {
    if (!CanClose()) {
        return false;
    }
    EndShowing();
    return true;
}

void HouseAdNetwork::Skip() {
    if (!showing) {
        return;
    }
    // After the countdown this acts like Close, and a reward already pending is still paid.
    EndShowing();
}

void HouseAdNetwork::EndShowing() {
    // The format is copied and the state cleared before the notification, because a listener may
    // show the next ad from inside it, which overwrites showingFormat.
    const AdFormat format = showingFormat;
    showing = false;
    SetShown(adScreen, false);
    // The end of the countdown hid these two. They are switched back on under the hidden screen,
    // ready for the next ad.
    SetShown(countdownText, true);
    SetShown(countdownRing, true);
    NotifyHidden(format);
}

// ---- The banner ----

void HouseAdNetwork::CreateBanner(const glm::vec4& backgroundColor) {
    // Only the first call sets the colour. The banner stays hidden until ShowBanner.
    if (bannerCreated || bannerDestroyed) {
        return;
    }
    bannerCreated = true;
    if (UiImage* image = bannerBackground ? bannerBackground->GetComponent<UiImage>() : nullptr) {
        image->SetColor(backgroundColor);
    }
}

void HouseAdNetwork::ShowBanner() {
    // A repeated call while the banner is visible pays nothing; hiding it and showing it again
    // counts as a new impression with its own revenue.
    if (!bannerCreated || bannerDestroyed || bannerShown) {
        return;
    }
    bannerShown = true;
    SetShown(banner, true);
    const double revenue = settings.bannerRevenue;
    Later([this, revenue] { NotifyRevenuePaid({AdFormat::Banner, "house", revenue}); });
}

void HouseAdNetwork::HideBanner() {
    bannerShown = false;
    SetShown(banner, false);
}

void HouseAdNetwork::DestroyBanner() {
    // Hiding first clears bannerShown, so BannerHeight returns 0 from here on. The destroyed flag
    // is never reset, so later CreateBanner and ShowBanner calls do nothing.
    HideBanner();
    bannerDestroyed = true;
}

}  // namespace bw
