// Offers taken by a player who only clicks, on a fresh Park Bridge with the shipped house-ad
// settings: an event offer appears, the player opens its boost screen, watches the house ad to
// the end and closes it, and the event runs with its countdown; a second offer is taken with
// 10 diamonds; a third ad is skipped early, which pays nothing, and its offer stays until it
// times out; once ads are off (the no-ads entry is taken) the watch button grants an offer at
// once, with no ad and no ad reward reported. Interstitials that come meanwhile are closed.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

class OffersByClicks : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 21);
        options.memoryStore = false;
        options.dataDirectory = dataDir.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    // One frame, with this frame's pointer events fed after the last frame's were cleared.
    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }

    void Steps(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) Step();
    }

    // Presses and releases the pointer at the centre of a button as the screen shows it (two
    // frames); false when it is hidden, refuses presses or something else is on top of it.
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }

    HouseAdNetwork& house() { return *HouseAdNetwork::instance; }
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }

    // What a player does while waiting: closes an interstitial once it can, eats a lunch break.
    void Wait() {
        if (house().IsShowing()) {
            if (!Click(house().closeButton)) Step();
            return;
        }
        if (canvas().breakTimePanel->activeInHierarchy()) {
            const glm::vec2 spot(270.0f, 500.0f);
            Step([spot] {
                Input::OnMouseMove(spot);
                Input::OnMouseButton(true, spot);
            });
            Step([spot] { Input::OnMouseButton(false, spot); });
            return;
        }
        Step();
    }

    // Waits for a double-event offer on screen that is not `other`; null when none came.
    GameObject* NextEventOffer(GameObject* other, float seconds = 600.0f) {
        const float end = Time::time + seconds;
        while (Time::time < end) {
            for (GameObject* offer : {canvas().eventCash, canvas().eventSpeed, canvas().eventPower}) {
                if (offer != other && offer->activeInHierarchy() && !house().IsShowing() &&
                    UiEventSystem::ButtonAt(offer->GetComponent<UiRect>()->ScreenRect().Center()) ==
                        offer->GetComponent<UiButton>()) {
                    return offer;
                }
            }
            Wait();
        }
        return nullptr;
    }

    // The running-event indicator and its countdown label that belong to an offer button.
    GameObject* IndicatorOf(const GameObject* offer) {
        if (offer == canvas().eventCash) return canvas().eventCashActive;
        if (offer == canvas().eventSpeed) return canvas().eventSpeedActive;
        return canvas().eventPowerActive;
    }
    GameObject* TimerOf(const GameObject* offer) {
        if (offer == canvas().eventCash) return canvas().eventCashActiveTimer;
        if (offer == canvas().eventSpeed) return canvas().eventSpeedActiveTimer;
        return canvas().eventPowerActiveTimer;
    }
    static std::string Text(const GameObject* label) { return label->GetComponent<UiText>()->Text(); }

    testing::TempDirectory dataDir{"bw-offers-click"};
    std::unique_ptr<Engine> engine;
};

TEST_F(OffersByClicks, WatchedPaidSkippedAndAdFreeOffers) {
    Step();
    ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    ASSERT_NE(HouseAdNetwork::instance, nullptr);
    game().diamonds = 20;  // the player arrives with 20 diamonds
    canvas().UpdateDiamonds();

    // 1. An offer; its boost screen; the ad watched to its end; the event runs and counts down.
    GameObject* first = NextEventOffer(nullptr);
    ASSERT_NE(first, nullptr) << "no event offer within ten minutes";
    ASSERT_TRUE(Click(first));
    ASSERT_TRUE(canvas().boostScreen->activeInHierarchy());
    ASSERT_TRUE(Click(canvas().boostWatchAdButton));
    ASSERT_TRUE(house().IsShowing());
    EXPECT_FALSE(house().closeButton->activeInHierarchy()) << "no close control during the countdown";
    const int rewardsBefore = AdManager::instance->rewardsDispatched;
    while (!house().closeButton->activeInHierarchy()) Step();
    ASSERT_TRUE(Click(house().closeButton));
    EXPECT_FALSE(house().IsShowing());
    Steps(house().settings.rewardDelaySeconds + 0.1f);
    EXPECT_EQ(AdManager::instance->rewardsDispatched, rewardsBefore + 1);
    ASSERT_TRUE(IndicatorOf(first)->activeInHierarchy()) << "the event runs";
    EXPECT_FALSE(first->activeInHierarchy()) << "its offer is taken";
    const std::string countdown = Text(TimerOf(first));
    Steps(1.1f);
    EXPECT_LT(Text(TimerOf(first)), countdown) << "the countdown runs";

    // 2. Another offer, taken with 10 diamonds.
    GameObject* second = NextEventOffer(first);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Click(second));
    ASSERT_TRUE(Click(canvas().boostDiamondBuyButton));
    EXPECT_EQ(game().diamonds, 10);
    Step();
    EXPECT_TRUE(IndicatorOf(second)->activeInHierarchy());
    EXPECT_FALSE(second->activeInHierarchy());

    // 3. An ad skipped before its end pays nothing; the offer stays until it times out.
    GameObject* third = nullptr;
    while (!third) {
        third = NextEventOffer(nullptr);
        ASSERT_NE(third, nullptr);
        if (IndicatorOf(third)->activeInHierarchy()) {
            third = nullptr;  // its event still runs: wait for one that does not
            Wait();
        }
    }
    ASSERT_TRUE(Click(third));
    ASSERT_TRUE(Click(canvas().boostWatchAdButton));
    ASSERT_TRUE(house().IsShowing());
    const int rewards = AdManager::instance->rewardsDispatched;
    ASSERT_TRUE(Click(house().skipButton));
    EXPECT_FALSE(house().IsShowing());
    Steps(1.0f);
    EXPECT_EQ(AdManager::instance->rewardsDispatched, rewards);
    EXPECT_FALSE(IndicatorOf(third)->activeInHierarchy());
    EXPECT_TRUE(third->activeInHierarchy()) << "the offer is still there";
    Steps(8.0f);
    EXPECT_FALSE(third->activeInHierarchy()) << "and times out";
    EXPECT_FALSE(IndicatorOf(third)->activeInHierarchy());

    // 4. Ads off: the watch button grants at once, with no ad and no ad reward reported.
    game().BuyNoAds();  // the shop's no-ads entry
    EXPECT_FALSE(house().IsBannerShown());
    GameObject* fourth = nullptr;
    while (!fourth) {
        fourth = NextEventOffer(nullptr);
        ASSERT_NE(fourth, nullptr);
        if (IndicatorOf(fourth)->activeInHierarchy()) {
            fourth = nullptr;
            Wait();
        }
    }
    Log::ClearRecent();
    ASSERT_TRUE(Click(fourth));
    ASSERT_TRUE(Click(canvas().boostWatchAdButton));
    EXPECT_FALSE(house().IsShowing());
    Step();
    EXPECT_TRUE(IndicatorOf(fourth)->activeInHierarchy());
    EXPECT_FALSE(fourth->activeInHierarchy());
    EXPECT_FALSE(Log::RecentContains(":GetReward"));
    EXPECT_FALSE(Log::RecentContains(":Click"));
    std::printf("offers by clicks: done after %.0f s of game time\n", Time::time);
}

}  // namespace
}  // namespace bw
