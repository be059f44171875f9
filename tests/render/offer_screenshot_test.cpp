// The offers as a player sees them on a fresh Park Bridge at phone size, rendered offscreen:
// the event column with an offer's ring half empty, the boost screen, the house ad and the
// flying gift on its way down. The pictures are written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='OfferScreens.*'
//   -> /tmp/offer_column.png, /tmp/offer_boost_screen.png, /tmp/offer_house_ad.png,
//      /tmp/offer_flying_gift.png, /tmp/offer_gift_box.png (540 x 960)
//
// Every label fits its box on each of them.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class OfferScreens : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 5);
        options.width = kWidth;
        options.height = kHeight;
        options.renderEveryFrame = false;  // only the pictures are drawn
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
    }

    void Seconds(float seconds) {
        const int frames = static_cast<int>(seconds / engine->Options().fixedFrameSeconds + 0.5f);
        for (int frame = 0; frame < frames; ++frame) engine->Frame();
    }

    void Shoot(const char* file) {
        std::string error;
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
    }

    // The mean colour of a screen rectangle given in reference-canvas units (y up).
    std::array<int, 3> MeanColor(float x0, float y0, float x1, float y1) {
        const std::vector<uint8_t> pixels = engine->GetWindow()->ReadPixels();
        std::array<long, 3> sum{0, 0, 0};
        long count = 0;
        for (int y = static_cast<int>(y0 * kHeight / 1920.0f); y < static_cast<int>(y1 * kHeight / 1920.0f); ++y) {
            const int row = kHeight - 1 - y;
            for (int x = static_cast<int>(x0 * kWidth / 1080.0f); x < static_cast<int>(x1 * kWidth / 1080.0f); ++x) {
                const size_t at = (static_cast<size_t>(row) * kWidth + x) * 4;
                for (int k = 0; k < 3; ++k) sum[k] += pixels[at + k];
                ++count;
            }
        }
        return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
    }

    // Labels on screen that do not fit their box even at their smallest size.
    static std::vector<std::string> OverflowingLabels() {
        std::vector<std::string> found;
        for (GameObject* root : {BridgeCanvasMain::instance->gameObject(), HouseAdNetwork::instance->gameObject()}) {
            for (std::string& label : testing::OverflowingLabels(*root)) found.push_back(std::move(label));
        }
        return found;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(OfferScreens, TheColumnTheBoostScreenTheHouseAdAndTheFlyingGift) {
    Seconds(2.5f);  // the house ads have started and loaded
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    BridgeGameManager& game = *BridgeGameManager::instance;
    HouseAdNetwork& house = *HouseAdNetwork::instance;
    ASSERT_TRUE(AdManager::instance->IsRewardedVideoReady());
    ASSERT_TRUE(house.IsBannerShown());
    game.eventDelay = 1.0e6f;  // no random offers: these are the test's

    // The column: a cash offer half run out, a speed offer just made, a running power event.
    game.ActivateEventButtonDoubleCash();
    Seconds(1.75f);
    game.ActivateEventButtonDoubleSpeed();
    game.ActivateEventDoublePower(0);
    Seconds(1.75f);
    EXPECT_NEAR(canvas.eventCashRadialImage->GetComponent<UiImage>()->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(canvas.eventPowerActive->activeInHierarchy());
    EXPECT_TRUE(canvas.doubleCashAdButton->activeInHierarchy()) << "a rewarded ad is ready: the ad double cash is offered";
    Shoot("/tmp/offer_column.png");
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());

    // The boost screen of the speed offer.
    canvas.OnEventButtonPressedSpeed();
    engine->Frame();
    ASSERT_TRUE(canvas.boostScreen->activeInHierarchy());
    Shoot("/tmp/offer_boost_screen.png");
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());

    // Its watch button: the house ad, a second into its countdown.
    canvas.boostWatchAdButton->GetComponent<UiButton>()->Click();
    Seconds(1.0f);
    ASSERT_TRUE(house.IsShowing());
    EXPECT_FALSE(canvas.boostScreen->activeInHierarchy());
    const std::array<int, 3> backdrop = MeanColor(0, 1880, 1080, 1900);
    EXPECT_LT(backdrop[0] + backdrop[1] + backdrop[2], 3 * 80) << "the ad's dark backdrop covers the game";
    Shoot("/tmp/offer_house_ad.png");
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());

    // Watched to its end and closed: the speed event runs; then a gift falls.
    Seconds(house.CountdownLeft() + 0.1f);
    ASSERT_TRUE(house.Close());
    Seconds(1.0f);
    EXPECT_TRUE(game.doubleSpeedEventActive);
    game.ActivateEventButtonFlyingFood();
    Seconds(7.0f);
    ASSERT_TRUE(canvas.eventParentCash->activeInHierarchy());
    Shoot("/tmp/offer_flying_gift.png");

    // Caught: the gift box.
    canvas.eventParentCash->GetComponent<UiButton>()->Click();
    Seconds(1.5f);
    ASSERT_TRUE(canvas.giftboxActivationPanel->activeInHierarchy());
    Shoot("/tmp/offer_gift_box.png");
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());
}

}  // namespace
}  // namespace bw
