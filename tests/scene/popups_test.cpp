// The popups of a real bridge scene: what each pays and when, the finance manager's amount
// animation, the confetti, the team screens' buttons under no-ads and without a ready ad, and
// every popup's labels in each of the nine languages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "localization/localization_manager.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

class Popups : public ::testing::Test {
protected:
    void TearDown() override {
        // A case that failed before the engine was made has nothing to shut down.
        if (engine) engine->Shutdown();
        Input::Reset();
        // The index is static and outlives the engine; without this the case after a language case
        // would start in that language.
        LocalizationManager::currentLanguageIndex = 0;
    }

    void Start(int scene = 3) {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, scene, 11));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        engine->Frame();
        // No segment pays while a test counts the balance.
        BridgeGameManager::instance->currency = BigNumber();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine->Frame();
    }
    // Counts 60 frames to a second. The added half rounds to the nearest frame, as the cast cuts
    // off: 0.4 s gives 24.5 and so 24 frames, even if the product falls a little short of 24.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    static std::string Text(const GameObject* label) { return label->GetComponent<UiText>()->Text(); }
    // Takes the parents into account, so an active label inside a closed panel counts as hidden.
    static bool Shown(const GameObject* object) { return object->activeInHierarchy(); }
    // Click runs the button's action even when the button is not interactable; the no-ads case
    // below depends on it.
    static void Press(GameObject* button) { button->GetComponent<UiButton>()->Click(); }

    // These three read the running scene's instances and so are valid only after Start.
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    BridgeDataManager& data() { return *BridgeDataManager::instance; }

    std::unique_ptr<Engine> engine;
};

TEST_F(Popups, WithTheFinanceManagerTheAmountCountsUpFromTwoThirdsTurnsGreenAndPops) {
    Start();
    game().financeManagerActive = true;
    // The 3000 already has the manager's half in it: 2000 and half of 2000. The animation
    // therefore starts at two thirds, 2000, and ends at 3000.
    canvas().LevelUp(BigNumber(3000));
    GameObject* label = canvas().levelUpCashAward;
    EXPECT_TRUE(Shown(canvas().levelUpFinanceManagerBoostedIcon));
    EXPECT_FALSE(Shown(canvas().levelUpFinanceManagerPopup)) << "no reminder for an owned manager";
    EXPECT_EQ(Text(label), "+2.0K") << "two thirds, no blank after the plus";
    EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().textYellow);

    // The checks fall at about 0.4 s, 1.0 s, 1.6 s and 2.1 s after opening: before the count,
    // during it, at its end, and after the pop.
    Seconds(0.4f);
    EXPECT_EQ(Text(label), "+2.0K") << "half a second before it counts";
    Seconds(0.6f);
    // Just "not the start value", because the figure in between depends on the exact frame.
    EXPECT_NE(Text(label), "+2.0K") << "counting";
    EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().textYellow);
    Seconds(0.6f);
    EXPECT_EQ(Text(label), "+3.0K");
    EXPECT_EQ(label->GetComponent<UiText>()->color, canvas().headerGreen);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(label->localScale().x, 1.0f) << "the pop is over";
}

TEST_F(Popups, WithoutTheManagerEveryOtherPopupRemindsOfIt) {
    Start();
    // The reminder comes at the first popup and then at every second one.
    const bool expected[] = {true, false, true, false};
    for (const bool reminder : expected) {
        canvas().LevelUp(BigNumber(1000));
        EXPECT_EQ(Shown(canvas().levelUpFinanceManagerPopup), reminder);
        EXPECT_FALSE(Shown(canvas().levelUpFinanceManagerBoostedIcon));
        // Without the manager there is a blank after the plus, unlike the animated text.
        EXPECT_EQ(Text(canvas().levelUpCashAward), "+ 1.0K");
        // Closed by hand so that the next round opens the panel afresh.
        canvas().levelUpPanel->SetActive(false);
    }
    // The reminder reads what the manager would add: half of the amount.
    canvas().OnUnpause(BigNumber(4000));
    EXPECT_TRUE(Shown(canvas().offlineFinanceManagerPopup));
    // Half of 4000 is 2000. A substring is enough, as the amount stands inside a sentence.
    EXPECT_THAT(Text(canvas().offlineFinanceManagerPopupText), ::testing::HasSubstr("+2.0K"));
}

TEST_F(Popups, TheOfflinePopupPaysOnOpeningAndItsBonusesUseTheAmountPassedIn) {
    Start();
    game().diamonds = 10;
    game().noAds = true;  // the watch pays at once
    canvas().OnUnpause(BigNumber(1500));  // already with the manager's half, say
    // The 1500 is paid by opening alone, before a button is pressed.
    EXPECT_EQ(game().currency, BigNumber(1500));
    Press(canvas().offlineGetTripleButton);
    // The watch adds three times the amount on top of what opening paid: 1500 + 4500 = 6000.
    EXPECT_EQ(game().currency, BigNumber(6000));
    EXPECT_FALSE(Shown(canvas().offlinePanel));

    canvas().OnUnpause(BigNumber(1500));
    Press(canvas().offlineDiamondBonusButton);
    // From 6000, the second opening adds 1500 and the diamond bonus five times 1500, which is
    // 7500, for 15000 in all.
    EXPECT_EQ(game().currency, BigNumber(6000 + 1500 + 7500));
    // The bonus costs all 10 diamonds given above.
    EXPECT_EQ(game().diamonds, 0);
}

TEST_F(Popups, TheGiftBoxPaysNothingOnOpeningTwiceItsBaseWatchedAndFiveTimesForDiamonds) {
    Start();
    // Taken from the game's data, so the case holds when the balance values change.
    const BigNumber base = data().GetMoneyPerSegmentReward() * data().flyingFoodMultiplierBuiltSegment;
    game().noAds = true;
    canvas().OnEventButtonPressedFlyingCash();
    EXPECT_EQ(game().currency, BigNumber());
    EXPECT_TRUE(Shown(canvas().giftboxActivationPanel));
    Press(canvas().giftboxActivateWatchVideoButton);
    EXPECT_EQ(game().currency, base * 2.0f);
    EXPECT_FALSE(Shown(canvas().giftboxActivationPanel));

    // Back to zero, so the next check sees the diamond bonus by itself and not the earlier
    // payment.
    game().currency = BigNumber();
    game().diamonds = 10;
    game().financeManagerActive = true;
    canvas().OnEventButtonPressedFlyingCash();
    Press(canvas().giftboxDiamondBonusButton);
    // The manager raises the base by half before the bonus multiplies it, so the payment is 7.5
    // times the base. Paying five times the bare base would fail here.
    EXPECT_EQ(game().currency, base * 1.5f * 5.0f) << "five times the amount shown, the manager's half in it";
}

TEST_F(Popups, TheDailyRewardPaysNothingOnOpeningOnceDeclinedAndFiveTimesForDiamonds) {
    Start();
    const BigNumber reward = data().dailyRewardMultiplier[canvas().FindLastBridgeIndex()];
    canvas().OnDailyReward();
    EXPECT_EQ(game().currency, BigNumber());
    // Declining is what pays the single reward: opening left the balance at zero.
    Press(canvas().dailyRewardExitButton);
    EXPECT_EQ(game().currency, reward);
    EXPECT_FALSE(Shown(canvas().dailyRewardPanel));

    game().currency = BigNumber();
    game().diamonds = 10;
    canvas().OnDailyReward();
    Press(canvas().dailyRewardDiamondBonusButton);
    // Five times in place of the single reward and not on top of it, or the balance would be six
    // times.
    EXPECT_EQ(game().currency, reward * 5.0f);
}

TEST_F(Popups, UnderNoAdsTheTeamScreensWatchGivesTheBigBonusAtOnceAndClaimAlwaysWorks) {
    Start();
    game().noAds = true;
    canvas().DisplayTeamDoneAlert(WorkerColor::RED);
    ASSERT_TRUE(Shown(canvas().teamDoneScreen));
    EXPECT_FALSE(canvas().teamDoneWatchAdButton->GetComponent<UiButton>()->IsInteractable())
        << "no ad is loaded under no-ads";
    Press(canvas().teamDoneWatchAdButton);  // as the scene's binding runs it
    EXPECT_FALSE(Shown(canvas().teamDoneScreen));
    // The bonus goes to the next team in line: red being done speeds up blue, and blue being done
    // speeds up yellow. Watching gives 0.5, claiming 0.2.
    EXPECT_FLOAT_EQ(game().blueTeamSpeedMod, 0.5f);

    canvas().DisplayTeamDoneAlert(WorkerColor::BLUE);
    EXPECT_EQ(Text(canvas().teamNameText), "CONCRETE TEAM DONE!");
    // Pure blue at full opacity, although the team's shown name speaks of concrete.
    EXPECT_EQ(canvas().teamNameText->GetComponent<UiText>()->color, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    Press(canvas().teamDoneClaimBonusButton);
    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.2f);
}

TEST_F(Popups, TheTeamScreensWatchButtonTakesPressesOnceAnAdIsReady) {
    Start();
    canvas().DisplayTeamDoneAlert(WorkerColor::RED);
    const UiButton* watch = canvas().teamDoneWatchAdButton->GetComponent<UiButton>();
    EXPECT_FALSE(watch->IsInteractable()) << "the first ad is still loading";
    // About 180 frames, in which the first ad finishes loading. The screen stays open meanwhile,
    // so the button must change its state without being opened again.
    Seconds(3.0f);
    EXPECT_TRUE(watch->IsInteractable());
    EXPECT_TRUE(canvas().teamDoneClaimBonusButton->GetComponent<UiButton>()->IsInteractable());
}

TEST_F(Popups, TheGreyOutStaysHiddenOnceATeamWasInTime) {
    Start();
    canvas().DisplayTeamDoneAlert(WorkerColor::RED);  // in time
    EXPECT_FALSE(Shown(canvas().teamDoneBonusGrayout));
    canvas().CloseTeamDoneScreen();
    // The limits are kept in minutes and the timer in seconds, hence the 60. A timer equal to its
    // limit already counts as late.
    game().blueTeamRewardTimer = game().currentTeamTimers[1] * 60.0f;
    const int diamonds = game().diamonds;
    canvas().DisplayTeamDoneAlert(WorkerColor::BLUE);  // late
    // A late team earns no diamonds, so the balance from before the screen must be unchanged.
    EXPECT_EQ(game().diamonds, diamonds);
    EXPECT_FALSE(Shown(canvas().teamDoneBonusGrayout));
}

TEST_F(Popups, ConfettiBurstsFiveTimesOneSecondApartNearTheScreensCentre) {
    Start();
    const GameObject* particle = game().areaDoneParticle;
    ASSERT_NE(particle, nullptr);
    auto bursts = [&] {
        int count = 0;
        const Scene* scene = SceneManager::ActiveScene();
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            // A burst is an active root object with the particle's name. The particle itself is a
            // root of that name too and is left out by its address.
            if (scene->Root(i) != particle && scene->Root(i)->name == particle->name && scene->Root(i)->activeSelf()) ++count;
        }
        return count;
    };
    // Objects of that name already in the scene are subtracted, so the case counts just the bursts
    // it causes.
    const int before = bursts();
    Log::ClearRecent();
    canvas().StartConfette();
    EXPECT_TRUE(Log::RecentContains("CONFETTI"));
    const int expected[] = {1, 2, 3, 4, 5};
    for (const int count : expected) {
        // One frame brings out the burst and the second after it leads up to the next. The fifth
        // check comes at a little over 4 s, when the first burst, with its 7 seconds, is still
        // there.
        engine->Frame();
        EXPECT_EQ(bursts() - before, count);
        Seconds(1.0f);
    }
    // The fifth burst is about one second old when the loop ends, so 8 more seconds take it past
    // its 7.
    Seconds(8.0f);
    EXPECT_EQ(bursts(), before) << "each burst goes after 7 seconds";
}

// ---- Every popup in every language ----

class PopupsInEveryLanguage : public Popups, public ::testing::WithParamInterface<int> {};

TEST_P(PopupsInEveryLanguage, FitTheirLabelsAndFindEveryText) {
    // Set before Start, so the scene comes up in this language from its first frame.
    LocalizationManager::currentLanguageIndex = GetParam();
    Start();
    // Enough for the bonus, which costs 10, so the popups open as for a player who can pay.
    game().diamonds = 12;
    struct Screen {
        GameObject* panel;
        std::function<void()> open;
    };
    // Listed after Start, since the panels belong to the running scene. The amount "999.9g" has
    // four digits and a suffix, which makes long labels. The team screen comes twice because its
    // text changes with the team.
    const Screen screens[] = {
        {canvas().levelUpPanel, [&] { canvas().LevelUp(BigNumber("999.9g")); }},
        {canvas().offlinePanel, [&] { canvas().OnUnpause(BigNumber("999.9g")); }},
        {canvas().giftboxActivationPanel, [&] { canvas().OnEventButtonPressedFlyingCash(); }},
        {canvas().dailyRewardPanel, [&] { canvas().OnDailyReward(); }},
        {canvas().teamDoneScreen, [&] { canvas().DisplayTeamDoneAlert(WorkerColor::RED); }},
        {canvas().teamDoneScreen, [&] { canvas().DisplayTeamDoneAlert(WorkerColor::BLUE); }},
        {canvas().breakTimePanel, [&] { canvas().ActivateBreakTime(); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.panel->name);
        canvas().financeManagerReminderCounter = 0;  // the reminder shows
        screen.open();
        // Gives the texts and their layout time to follow the opening before the fit is read.
        Frames(2);
        // Gathered first and checked once, so a failure names all the bad labels of a screen
        // together.
        std::vector<std::string> bad;
        for (UiText* label : screen.panel->GetComponentsInChildren<UiText>()) {
            const bool missing = label->Text().find(LocalizationManager::kNotFound) != std::string::npos;
            // A missing text is bad even if its placeholder fits. An empty label has nothing to
            // fit and is passed over.
            if (missing || (!label->Text().empty() && !label->CurrentLayout().fits)) {
                bad.push_back(label->gameObject()->Path() + " \"" + label->Text() + "\"");
            }
        }
        EXPECT_THAT(bad, ::testing::IsEmpty());
        screen.panel->SetActive(false);
    }
    // The ending's message and button (the last bridge has no next: shown here by hand).
    for (GameObject* ending : {canvas().endingBridgeCompletedMessage, canvas().endingButton}) {
        ending->SetActive(true);
        // These elements are switched on by hand as well, so their labels are measured along with
        // the rest.
        for (GameObject* element : canvas().endingButtonLateElements) element->SetActive(true);
        Frames(1);
        for (UiText* label : ending->GetComponentsInChildren<UiText>()) {
            EXPECT_TRUE(label->CurrentLayout().fits) << label->gameObject()->Path() << " \"" << label->Text() << "\"";
            EXPECT_EQ(label->Text().find(LocalizationManager::kNotFound), std::string::npos) << label->gameObject()->Path();
        }
    }
}

// Range leaves out its end, so the parameters run from 0 to one below the language count.
INSTANTIATE_TEST_SUITE_P(Languages, PopupsInEveryLanguage, ::testing::Range(0, LocalizationManager::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The language's name becomes part of the test's name, so it must be
                             // unique and free of blanks and punctuation, as GoogleTest requires.
                             // The cast relies on the enum having the same order as the language
                             // index.
                             return std::string(
                                 LocalizationManager::LanguageName(static_cast<LocalizationLanguage>(info.param)));
                         });

}  // namespace
}  // namespace bw
