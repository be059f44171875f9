// A decoration bought by pointer presses on Park Bridge: the decoration button opens the panel,
// the entry's button takes the decoration, the panel's close button shuts it, and the
// decoration stands in the scene one second later, not before.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"

namespace bw {
namespace {

class DecorationClicks : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 11);
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
    }

    void TearDown() override {
        engine->Shutdown();
        Input::Reset();
    }

    // One frame of the engine's loop with this frame's pointer events.
    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }

    // Presses and releases the pointer over the button's centre as the screen shows it; false
    // when it is hidden, refuses presses or something else lies on top of it.
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }

    // The panel entry of decoration index.
    static BridgeDecorationButton* Entry(int index) {
        GameObject* content = BridgeCanvasMain::instance->decorationUpgradeScrollviewContent;
        for (size_t i = 0; i < content->ChildCount(); ++i) {
            auto* entry = content->Child(i)->GetComponent<BridgeDecorationButton>();
            if (entry && entry->buttonIndex == index) return entry;
        }
        return nullptr;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(DecorationClicks, OpenBuyCloseAndTheDecorationStandsOneSecondLater) {
    Step();
    ASSERT_NE(BridgeDecorationManager::instance, nullptr);
    ASSERT_EQ(BridgeGameManager::instance->bridgeName, "Park Bridge");
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    const BridgeDecorationManager& decorations = *BridgeDecorationManager::instance;
    ASSERT_GE(decorations.Count(), 8);

    // The first decoration is free and unlocked from the start; the second is not unlocked yet.
    GameObject* flowerBeds = decorations.upgradeData[0].upgradeGO;
    ASSERT_FALSE(flowerBeds->activeInHierarchy());

    ASSERT_TRUE(Click(canvas.decorationButton));
    ASSERT_TRUE(canvas.decorationPanel->activeInHierarchy());
    Step();
    BridgeDecorationButton* entry = Entry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(Click(Entry(1)->upgradeNormal)) << "a locked decoration takes no touch";
    ASSERT_TRUE(Click(entry->upgradeFree));
    EXPECT_TRUE(entry->upgradeBought);

    // Time with the panel open does not count.
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_FALSE(flowerBeds->activeInHierarchy());

    ASSERT_TRUE(Click(canvas.decorationPanel->Find("Panel/CloseButton")));
    ASSERT_FALSE(canvas.decorationPanel->activeInHierarchy());
    float seconds = 0.0f;
    while (!flowerBeds->activeInHierarchy() && seconds < 3.0f) {
        Step();
        seconds += engine->Options().fixedFrameSeconds;
    }
    EXPECT_TRUE(flowerBeds->activeInHierarchy());
    // The close click's release frame counts too: one frame of slack.
    EXPECT_NEAR(seconds, 1.0f, 2.5f * engine->Options().fixedFrameSeconds);
    EXPECT_EQ(BridgeDecorationButton::upgradeQueue, 0);
}

}  // namespace
}  // namespace bw
