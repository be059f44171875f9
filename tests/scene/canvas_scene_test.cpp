// The canvas of the real bridge scenes: every reference is wired, the labels, bars, pictures
// and buttons show what the game state says, the tabs tint the panel, and the templates (the
// floating amount, the coin burst and the tap marker) come and go.

#include <string>

#include <gmock/gmock.h>

#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"
#include "ui/hud_format.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

// Holds the headless engine that runs one bridge scene per test. A test first calls Start with a
// scene index, then writes game fields or calls canvas methods, runs frames where the canvas needs
// an update, and reads the widgets back. The scene is chosen by the test body, so nothing is
// loaded in SetUp, and the accessors below have no object to refer to until Start has run.
class CanvasScene : public ::testing::Test {
protected:
    // The pointer is still null when a test ends before Start has made an engine. Input is reached
    // through static calls and is not owned by the engine, so a pointer position set by one test
    // is cleared here before the next one.
    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    // Components are registered before the engine is built, since Init loads a scene made of them.
    // Start returns void because ASSERT_TRUE can only be used in such a function. The single frame
    // gives the canvas one update before the test looks at it.
    void Start(int sceneIndex) {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, sceneIndex, 7));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        engine->Frame();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->Frame();
    }

    // The three accessors dereference static instances without a null check, so they are valid
    // only between a successful Start and TearDown.
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    BridgeDataManager& data() { return *BridgeDataManager::instance; }
    static std::string Label(const GameObject* object) { return object->GetComponent<UiText>()->Text(); }
    // Searches from the object downwards, for templates whose text sits on a child and not on the
    // root that the test holds.
    static std::string LabelBelow(const GameObject* object) {
        return object->GetComponentInChildren<UiText>(true)->Text();
    }

    std::unique_ptr<Engine> engine;
};

// Joins the shared fixture with an int parameter, which the test passes to Start as the scene
// index.
class EveryBridgeCanvas : public CanvasScene, public ::testing::WithParamInterface<int> {};

TEST_P(EveryBridgeCanvas, WiresEveryReference) {
    Start(GetParam());
    FieldDescriber describer;
    // Reflect walks the canvas's fields into the describer, so a newly reflected reference is
    // covered without a change to this test.
    canvas().Reflect(describer);
    std::vector<std::string> unwired;
    int references = 0;
    for (const FieldDescription& field : describer.Fields()) {
        if (field.kind != "object" && field.kind != "object[]") continue;
        ++references;
        // An array's description is one string, so a single null among its elements is enough to
        // report the field, and "[]" catches an array that was left empty. Names are collected and
        // not asserted one by one, so a failure lists all the unwired fields together.
        if (field.value.find("null") != std::string::npos || field.value == "[]") unwired.push_back(field.name);
    }
    // Guards the check below: if the walk found no references, the unwired list would be empty too
    // and the test would pass without checking anything.
    EXPECT_GT(references, 100);
    EXPECT_THAT(unwired, ::testing::IsEmpty());
    EXPECT_EQ(canvas().locationItems.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Bridges, EveryBridgeCanvas, ::testing::Values(1, 2, 3));

TEST_F(CanvasScene, TheTopBarAndTheTrackerShowTheGameState) {
    Start(3);
    game().currency = BigNumber(1234567);
    game().diamonds = 42;
    // A quarter of the way to the next level: the slider must read 0.25, and the level-up button
    // stays hidden because the counter is short of 1.
    game().levelUpCounterFloat = 0.25f;
    // Diamonds are pushed to their label by this call. The test makes no such call for cash, level
    // or timer, so those have to be picked up by the frames that follow.
    canvas().UpdateDiamonds();
    Frames(2);
    EXPECT_EQ(Label(canvas().cashCurrent), BigNumber(1234567).GetString());
    EXPECT_EQ(Label(canvas().diamondsCurrent), "42");
    EXPECT_EQ(Label(canvas().playerLevelText), "Level 1");
    EXPECT_FLOAT_EQ(canvas().playerLevelSlider->GetComponent<UiProgressBar>()->Value(), 0.25f);
    EXPECT_FALSE(canvas().levelUpButton->activeInHierarchy());
    // The expected text is made from the time left at this moment, with no frame in between, so
    // the check does not depend on how long the frames took.
    EXPECT_EQ(Label(canvas().teamTimerText), HudFormat::TimerText(game().RemainingRedTeamTime()));
    EXPECT_FALSE(canvas().completionSliderBlue->activeSelf()) << "no blue share yet";
}

using testing::OverflowingLabels;

TEST_F(CanvasScene, NoLabelOverflowsWithTheLongestAmountsOnAnyTabOrPanel) {
    Start(3);
    game().currency = BigNumber("999.9g");
    game().diamonds = HudFormat::kLargestShownDiamonds;
    game().playerLevel = 9999;
    // A full counter brings up the level-up button, so its label is measured along with the rest.
    game().levelUpCounterFloat = 1.0f;
    canvas().UpdateDiamonds();
    engine->Frame();
    const GameObject& root = *canvas().gameObject();
    for (int tab = 0; tab < UpgradeTable::kTabCount; ++tab) {
        SCOPED_TRACE(tab);
        // Turning to a tab hides the content of the others, so the labels are measured one tab at
        // a time, each after a frame that lets the new texts and layout settle.
        canvas().TurnCoorespondingTab(tab);
        engine->Frame();
        EXPECT_THAT(OverflowingLabels(root), ::testing::IsEmpty());
    }
    for (GameObject* panel : {canvas().settingsPanel, canvas().decorationPanel, canvas().breakTimePanel,
                              canvas().locationPickerPanel, canvas().levelUpPanel, canvas().offlinePanel,
                              canvas().giftboxActivationPanel}) {
        SCOPED_TRACE(panel->name);
        // Each panel is opened alone, measured in its own subtree and closed again, so one panel's
        // state does not carry over into the next round.
        panel->SetActive(true);
        engine->Frame();
        EXPECT_THAT(OverflowingLabels(*panel), ::testing::IsEmpty());
        panel->SetActive(false);
    }
}

// Buttons smaller than a thumb: below 120 canvas units high.
std::vector<std::string> SmallButtons(const GameObject& root) {
    std::vector<std::string> found;
    for (UiButton* button : root.GetComponentsInChildren<UiButton>()) {
        const float height = button->GetComponent<UiRect>()->CanvasRect().Size().y;
        // Half a unit of slack absorbs float rounding in the layout: 119.5 passes and 119.4 is
        // reported. The path and the height go into the string so that a failure names the button
        // and its size.
        if (height < 120.0f - 0.5f) found.push_back(button->gameObject()->Path() + " " + std::to_string(height));
    }
    return found;
}

TEST_F(CanvasScene, EveryButtonIsAThumbHigh) {
    Start(1);
    game().levelUpCounterFloat = 1.0f;
    canvas().debugButton->SetActive(true);
    engine->Frame();
    // Every tab shown, also the BLUE and YELLOW ones that wait for the tutorial on this bridge.
    BridgeTutorialManager::instance->isTutorialDone = true;
    for (const BridgeCanvasMain::Tabs& tab : canvas().tabs) tab.tabButton->SetActive(true);
    engine->Frame();
    // A lower bound on the buttons found, without which the empty list expected on the next line
    // could simply mean that hardly any were measured.
    EXPECT_GE(canvas().gameObject()->GetComponentsInChildren<UiButton>().size(), 11u);  // tabs, two upgrades, column, level up
    EXPECT_THAT(SmallButtons(*canvas().gameObject()), ::testing::IsEmpty());
    for (GameObject* panel : {canvas().settingsPanel, canvas().decorationPanel, canvas().locationPickerPanel,
                              canvas().levelUpPanel}) {
        SCOPED_TRACE(panel->name);
        panel->SetActive(true);
        // Both buttons of each location are switched on, whatever its status would show, so that
        // both are measured.
        for (const BridgeCanvasMain::LocationItem& item : canvas().locationItems) {
            item.upgradeButton->SetActive(true);
            item.visitButton->SetActive(true);
        }
        engine->Frame();
        EXPECT_THAT(SmallButtons(*panel), ::testing::IsEmpty());
        panel->SetActive(false);
    }
}

TEST_F(CanvasScene, ATabClickShowsItsButtonsAsTheRuleSaysAndTintsThePanel) {
    Start(3);
    // The balance is exactly one BLUE power upgrade, which makes that button affordable at
    // equality and leaves nothing after the purchase further down.
    game().currency = data().GetWorkerUpgradePowerCostBlue();
    UiButton* blueTab = canvas().tabs[2].tabButton->GetComponent<UiButton>();
    // No frame runs between this click and the checks, so the handler itself must switch the
    // content, refresh the rows and set the tint.
    blueTab->Click();

    EXPECT_TRUE(canvas().tabs[2].tabObjects.front()->activeInHierarchy());
    EXPECT_FALSE(canvas().tabs[0].tabObjects.front()->activeInHierarchy());
    EXPECT_EQ(canvas().tabsBackgroundImage->GetComponent<UiImage>()->color,
              canvas().tabs[2].tabButton->GetComponent<UiImage>()->color);
    // The rule that fills the states has its own tests in the upgrade suite. Here each widget is
    // only compared with the state stored for its row, which proves the wiring between the two.
    for (const int row : UpgradeTable::RowsOfTab(2)) {
        SCOPED_TRACE(UpgradeTable::All()[row].handlerName);
        const UpgradeButtonState& state = canvas().upgradeButtonStates[row];
        const BridgeCanvasMain::UpgradeButton& button = canvas().upgradeButtons[row];
        EXPECT_EQ(button.root->GetComponent<UiButton>()->interactable, state.acceptsPresses);
        EXPECT_EQ(Label(button.costText), state.costText);
        EXPECT_EQ(Label(button.levelText), state.levelText);
        EXPECT_EQ(button.maxMarker->activeSelf(), state.maxShown);
        const glm::vec4 tint = state.acceptsPresses ? canvas().bottomBarUpgradeColor : canvas().bottomBarUpgradeColorInactive;
        EXPECT_EQ(button.root->GetComponent<UiImage>()->color, tint);
    }

    // The power button's click buys it with the whole balance.
    const int power = UpgradeTable::IndexOf(UpgradeKind::Power, WorkerColor::BLUE);
    // Stops the test if the button is refused, since the purchase checks below would then say
    // nothing about the click.
    ASSERT_TRUE(canvas().upgradeButtonStates[power].acceptsPresses);
    canvas().upgradeButtons[power].root->GetComponent<UiButton>()->Click();
    EXPECT_EQ(game().workerLevelPowerBlue, 2);
    EXPECT_EQ(game().currency, BigNumber());
    EXPECT_EQ(Label(canvas().upgradeButtons[power].levelText), "Level 2");
    // The balance is now zero, so the refresh that follows the purchase has to disable the button
    // within the same click.
    EXPECT_FALSE(canvas().upgradeButtons[power].root->GetComponent<UiButton>()->interactable);
}

TEST_F(CanvasScene, ThePickerShowsEachBridgesPercentageWithTwoDecimals) {
    Start(3);
    // The save holds a percentage from 0 to 100, while the bar takes a fraction: 37.5 becomes the
    // text "37.50%" and the value 37.5 / 100 = 0.375. It is written before the panel opens, so the
    // picker can read it.
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "M_Bridge"), 37.5f);
    canvas().locationPickerPanel->SetActive(true);
    engine->Frame();
    const BridgeCanvasMain::LocationItem& m = canvas().locationItems[1];
    EXPECT_EQ(Label(m.locationSliderPercentageText), "37.50%");
    EXPECT_FLOAT_EQ(m.locationSlider->GetComponent<UiProgressBar>()->Value(), 0.375f);
    EXPECT_TRUE(m.locationStatusInProgress->activeInHierarchy());
    EXPECT_EQ(Label(canvas().locationItems[2].locationName), "Harbour Bridge");
}

TEST_F(CanvasScene, APayoutRisesInGoldWithACoinBurstAndBothGo) {
    Start(3);
    GameObject* root = canvas().gameObject();
    // Both counts are taken before the payout, because the text is added under the canvas and the
    // coin burst as a root of the scene. The last two checks compare against them.
    const size_t children = root->ChildCount();
    const size_t sceneObjects = SceneManager::ActiveScene()->RootCount();
    canvas().OnAddCurrencyFromMadeSegment(BigNumber(1500), {0.0f, 0.5f, 0.0f}, true);

    // Fatal on failure, since the lookup below uses an index that exists only if the text was
    // added.
    ASSERT_EQ(root->ChildCount(), children + 1);
    // Right over the particle layer, under every bar and panel of the screen.
    GameObject* text = root->Child(static_cast<size_t>(canvas().particleEffectLayer->SiblingIndex()) + 1);
    EXPECT_EQ(LabelBelow(text), std::string("+").append(BigNumber(1500).GetString()));
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), sceneObjects + 1) << "the coin burst";
    engine->Frame();
    const float startY = text->GetComponent<UiRect>()->anchoredPosition.y;
    Frames(30);
    EXPECT_GT(text->GetComponent<UiRect>()->anchoredPosition.y, startY) << "it rises on the screen";
    // With the frames before, 1 + 30 + 40 = 71 have run, about 1.2 seconds at 60 per second, by
    // which time both objects must have removed themselves.
    Frames(40);
    EXPECT_EQ(root->ChildCount(), children);
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), sceneObjects);
}

TEST_F(CanvasScene, ATapMarkerAppearsUnderThePointerAndFades) {
    Start(3);
    const glm::vec2 pointer(300.0f, 500.0f);
    // The pointer is moved before the marker is made, so the marker finds the position when it
    // places itself.
    Input::OnMouseMove(pointer);
    GameObject* marker = Instantiate(*canvas().clickFeedbackTemplate, canvas().gameObject());
    engine->Frame();
    GameObject* image = marker->Child(0);
    const UiBounds placed = image->GetComponent<UiRect>()->ScreenRect();
    EXPECT_NEAR(placed.Center().x, pointer.x, 1.0f);
    EXPECT_NEAR(placed.Center().y, pointer.y, 1.0f);
    EXPECT_EQ(image->GetComponent<UiImage>()->sprite, "tap_marker");
    Frames(30);
    // The marker has lived 1 + 30 = 31 frames, so the expected alpha is 1 - 0.9 * 31 / 60 = 0.535.
    // One frame changes it by 0.015, so the tolerance allows two frames either way.
    EXPECT_NEAR(image->GetComponent<UiImage>()->color.a, 1.0f - 0.9f * 31 / 60.0f, 0.03f);
}

}  // namespace
}  // namespace bw
