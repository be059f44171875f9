// BridgeCanvasMain: the top bar, the location picker, the completion tracker, the alerts, the
// floating amounts and the decoration panel's hooks.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

// A reference is returned, so the empty fallback has to be static: a local string would be gone by
// the time the caller reads it.
const std::string& BridgeName() {
    static const std::string none;
    return BridgeGameManager::instance ? BridgeGameManager::instance->bridgeName : none;
}

// The main camera's viewing direction and up axis; along z and y without a camera.
glm::vec3 ViewDirection() {
    // Several placements below step backwards along this vector to bring things closer to the
    // viewer, so without a camera they move toward negative z.
    const Camera* camera = Camera::Main();
    return camera ? camera->gameObject()->Forward() : glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 ViewUp() {
    const Camera* camera = Camera::Main();
    return camera ? camera->gameObject()->Up() : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Scales an object from start to end in one second of fixed steps after the delay. The object is
// switched on or off at the beginning, not the end: a target with no component of at least 1 hides
// it at once.
Routine AnimateButtonRoutine(GameObject* object, glm::vec3 start, glm::vec3 end, float delay) {
    object->SetLocalScale(start);
    object->SetActive(end.x >= 1.0f || end.y >= 1.0f || end.z >= 1.0f);
    const float duration = 1.0f;
    const glm::vec3 span = end - start;
    const float spanLength = glm::dot(span, span);
    // Progress is how far the current scale lies along the way from start to end. The scale was
    // just set to start, so this gives 0; when start equals end it gives 1, which skips the loop
    // and avoids dividing by zero.
    float progress =
        spanLength > 0.0f ? std::clamp(glm::dot(object->localScale() - start, span) / spanLength, 0.0f, 1.0f) : 1.0f;
    // During the delay the object already has its start scale, so a button that grows from zero is
    // active but has no size until then.
    co_await WaitSeconds(delay);
    while (progress < 1.0f) {
        co_await NextFixedStep();
        // One resume can stand for several fixed steps, or none, so progress advances once per
        // step. With a step of 0.02 seconds the whole way takes about 50 steps, whatever the frame
        // rate.
        for (int step = 0; step < Time::FixedSteps() && progress < 1.0f; ++step) {
            progress += Time::fixedDeltaTime / duration;
            // The last step may carry progress past 1; the limit keeps the object from
            // overshooting its end scale.
            object->SetLocalScale(start + span * std::min(progress, 1.0f));
        }
    }
}

// The text rises along the camera's up axis and fades out over about a second. Its rect, its
// group and its canvas are found once (again should it move to another parent).
Routine FloatingAmountRoutine(GameObject* text, glm::vec3 position) {
    // The direction is taken once, so a text already on its way keeps its line if the camera
    // turns. The routine owns the text from here on and destroys it at the end.
    const glm::vec3 up = ViewUp();
    UiRect* rect = text->GetComponent<UiRect>();
    UiCanvasGroup* group = text->GetComponent<UiCanvasGroup>();
    const GameObject* placedUnder = text->Parent();
    UiCanvas* canvas = rect ? rect->Canvas() : nullptr;
    float age = 0.0f;
    while (true) {
        // The world position rises by 3 units a second and is projected again each frame, so the
        // text stays tied to its place in the world while the camera moves.
        position += up * (3.0f * Time::deltaTime);
        if (text->Parent() != placedUnder) {
            placedUnder = text->Parent();
            canvas = rect ? rect->Canvas() : nullptr;
        }
        Widgets::PlaceAtWorldPoint(text, rect, canvas, position);
        // A group fades everything below it with one value; a text without one has its own opacity
        // set instead.
        if (group) {
            group->SetAlpha(1.0f - age);
        } else {
            Widgets::SetOpacity(text, 1.0f - age);
        }
        co_await NextFrame();
        age += Time::deltaTime;
        // Age is tested before the next drawing, so the opacity of 1 - age stays above zero for as
        // long as the text is drawn.
        if (age >= 1.0f) {
            Destroy(text);
            co_return;
        }
    }
}

Routine UpgradeCounterRoutine(BridgeCanvasMain* canvas, int decorationIndex, float delay) {
    // The time runs only while the decoration panel is closed, so the player gets to see the
    // decoration appear. With a delay of 5 seconds and the panel open for 3 of them, the reveal
    // comes after about 8.
    while (delay > 0.0f) {
        co_await NextFrame();
        if (!Widgets::IsShown(canvas->decorationPanel)) {
            delay -= Time::deltaTime;
        }
    }
    canvas->RevealDecoration(decorationIndex);
}

}  // namespace

// ---- Top bar ----

void BridgeCanvasMain::UpdatePlayerLevel() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    Widgets::SetBarValue(playerLevelSlider, game->levelUpCounterFloat);
    // The text is built again only when the level or the word for it changes, so a change of
    // language shows up even if the level stays the same.
    if (game->playerLevel != shownPlayerLevel || shownLevelWord != localizedLevelString) {
        shownPlayerLevel = game->playerLevel;
        shownLevelWord = localizedLevelString;
        playerLevelString = HudFormat::LevelText(localizedLevelString, game->playerLevel);
        Widgets::SetLabel(playerLevelText, playerLevelString);
    }
    const bool due = HudFormat::LevelUpButtonShown(game->levelUpCounterFloat);
    Widgets::SetShown(levelUpButton, due);
    if (due) {
        Pulse(levelUpButton, HudFormat::ButtonPulseScale(pulseWave));  // a hidden button need not move
    }
}

void BridgeCanvasMain::OnLevelUpButtonPressed() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->OnLevelUp();
    }
    Analytics::OnLevelUp();
    PlayDialogOpenSound();
    Analytics::OnAdClick(AdType::LevelUp);
}

// Sets one scale on all three axes and replaces what was there, so an object with a scale of its
// own would lose it. A null object is ignored.
void BridgeCanvasMain::Pulse(GameObject* object, float scale) const {
    if (object) {
        object->SetLocalScale(glm::vec3(scale));
    }
}

// ---- Location picker ----

void BridgeCanvasMain::CheckLocations(bool fromButton) {
    // The items are taken in list order, since a bridge opens only after the one before it is
    // complete. The first has none before it, so it starts with true.
    bool previousCompleted = true;
    for (size_t i = 0; i < locationItems.size(); ++i) {
        LocationItem& item = locationItems[i];
        const float percent = BridgeSegmentManager::GetPercentageDoneForBridge(item.locationItemName);
        const float done = percent / 100.0f;
        // The label shows the bridge's name in the player's language; the item's name is the bridge's own.
        const bool isCurrent = item.locationItemName == BridgeName();

        // The animation plays once per bridge: for the current bridge, when it is complete, on a
        // call from the button with the picker closed. The flag is set and saved at once, so later
        // calls leave it out.
        if (done >= 1.0f && fromButton && !isbuttonsAnimationDone && isLocationPickerClosed && isCurrent) {
            isbuttonsAnimationDone = true;
            SaveShownOnce(Keys::SHOWN_TAG_BUTTON_ANIM);
            if (item.locationStatusCompleted) {
                AnimateButton(item.locationStatusCompleted, glm::vec3(0.0f), glm::vec3(1.0f), 0.0f);
            }
            if (i + 1 < locationItems.size() && locationItems[i + 1].upgradeButton) {
                // The completed mark grows first, and the button of the next bridge follows after
                // 2 seconds. The last item has no successor, hence the range test.
                AnimateButton(locationItems[i + 1].upgradeButton, glm::vec3(0.0f), glm::vec3(1.0f), 2.0f);
            }
        }

        Widgets::SetLabel(item.locationSliderPercentageText, HudFormat::PercentageText(percent));
        Widgets::SetBarValue(item.locationSlider, done);

        // Example with bridges at 100, 40 and 0 percent and the second one current: the first
        // shows its visit button, the second its progress, and the third has no upgrade button
        // because the second is not complete yet.
        const bool completed = done >= 1.0f;
        Widgets::SetShown(item.locationStatusRoots, done > 0.0f);
        Widgets::SetShown(item.locationStatusInProgress, done > 0.0f && done < 1.0f);
        Widgets::SetShown(item.locationStatusCompleted, completed);
        Widgets::SetShown(item.locationStatusImage, completed);
        Widgets::SetShown(item.visitButton, completed);
        Widgets::SetShown(item.locationSlider, !completed);
        Widgets::SetShown(item.sliderBackground, !completed);
        Widgets::SetShown(item.upgradeButton, !completed && previousCompleted && !isCurrent);
        // This must come after the upgrade button's line, which still needs the state of the
        // bridge before.
        previousCompleted = completed;
    }
}

// Gives the position just after the last completed bridge: with items 0 and 1 complete it returns
// 2, with none 0. When the last item is complete the result equals the size of the list, so check
// it before using it as an index.
int BridgeCanvasMain::FindLastBridgeIndex() const {
    for (size_t i = locationItems.size(); i > 0; --i) {
        if (IsLocationCompleted(i - 1)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Completion is read from the mark on the screen, not from the saved progress, so CheckLocations
// must have run first. The mark's own switch is asked, so a closed picker around it does not
// matter.
bool BridgeCanvasMain::IsLocationCompleted(size_t k) const {
    return k < locationItems.size() && locationItems[k].locationStatusCompleted &&
           locationItems[k].locationStatusCompleted->activeSelf();
}

void BridgeCanvasMain::OnOpenLocationsPanel() {
    ReportClickUI("Locations");
}

void BridgeCanvasMain::AnimateButton(GameObject* object, const glm::vec3& start, const glm::vec3& end, float delay) {
    if (object) {
        StartRoutine(AnimateButtonRoutine(object, start, end, delay));
    }
}

// ---- Completion tracker and alerts ----

void BridgeCanvasMain::ReadShownOnceFlags() {
    // The keys join a tag with the bridge's name, so a new bridge starts with its own alerts
    // unseen. The game manager must therefore know the bridge before this is called.
    const std::string& bridge = BridgeName();
    auto read = [&bridge](const char* tag) { return Keys::LoadBool(Keys::ShownOnceKey(tag, bridge), false); };
    isTeamDoneAlertRedShown = read(Keys::SHOWN_TAG_RED);
    isTeamDoneAlertBlueShown = read(Keys::SHOWN_TAG_BLUE);
    isTeamDoneAlertYellowShown = read(Keys::SHOWN_TAG_YELLOW);
    isConfetteShown = read(Keys::SHOWN_TAG_CONFETTE);
    isbuttonsAnimationDone = read(Keys::SHOWN_TAG_BUTTON_ANIM);
    // True means that the player has already answered the decoration alert once;
    // OnDecorationButtonClicked sets it.
    isDecorationAlertFirstTime = read(Keys::SHOWN_TAG_DECO_ANIM);
}

void BridgeCanvasMain::SaveShownOnce(const char* tag) const {
    Keys::SaveBool(Keys::ShownOnceKey(tag, BridgeName()), true);
}

void BridgeCanvasMain::SetUpCompletionTracker() {
    // A finished bridge needs no tracker, so the whole root is hidden and its bars are left alone.
    if (BridgeSegmentManager::GetPercentageDoneForBridge(BridgeName()) == 100.0f) {
        Widgets::SetShown(completionTrackingRoot, false);
        return;
    }
    // UpdateAlertsAndCompletionTracker skips the bars of finished teams, so a red team that
    // finished in an earlier session has to be filled here.
    Widgets::SetBarValue(completionSliderRed, isTeamDoneAlertRedShown ? 1.0f : 0.0f);
    Widgets::SetShown(completionSliderBlue, false);
    Widgets::SetShown(completionSliderYellow, false);
    Widgets::ShowBarWhilePositive(completionSliderBlue);
    Widgets::ShowBarWhilePositive(completionSliderYellow);
}

void BridgeCanvasMain::UpdateAlertsAndCompletionTracker() {
    // Comes before the manager tests because the decoration marker handles missing managers itself
    // and should not stop with the tracker.
    UpdateDecorationMarker();
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!segments || !game) {
        return;
    }

    // The segment manager keeps each unfinished team's share of complete rows.
    GameObject* const bars[] = {completionSliderRed, completionSliderBlue, completionSliderYellow};
    // Both arrays follow the order red, blue, yellow, the same order in which
    // completionSliderValues is indexed below.
    const bool areaDone[] = {segments->areaDoneFlagRed, segments->areaDoneFlagBlue, segments->areaDoneFlagYellow};
    for (int team = 0; team < 3; ++team) {
        if (areaDone[team]) {
            continue;
        }
        // The component is looked up again only when the bar's element has changed, which spares a
        // search per team and frame.
        if (completionBarObjects[team] != bars[team]) {
            completionBarObjects[team] = bars[team];
            completionBars[team] = bars[team] ? bars[team]->GetComponent<UiProgressBar>() : nullptr;
        }
        if (completionBars[team]) {
            completionBars[team]->SetValue(segments->completionSliderValues[team]);
        }
    }

    if (areaDone[0] && areaDone[1] && areaDone[2]) {
        // The alarm on the location button lasts until CheckLocations has played its one-time
        // animation for the completed bridge.
        const bool alarm = !isbuttonsAnimationDone;
        Widgets::SetShown(locationAlarmIcon, alarm);
        if (alarm) {
            Pulse(locationButton, HudFormat::AlertPulseScale(pulseWave));
        }
        // The flag stops the confetti from starting again in the next frame; the saved copy does
        // the same for later visits to this bridge.
        if (!isConfetteShown) {
            isConfetteShown = true;
            StartConfetti();
            SaveShownOnce(Keys::SHOWN_TAG_CONFETTE);
        }
    }

    WorkerColor timed = WorkerColor::RED;
    // The value of timed may be used only after true; on false the start value red has no meaning.
    if (!UpdateTeamSequence(timed)) {
        return;
    }
    // The text shows whole seconds: format it only when they change.
    const float remaining = game->RemainingTeamTime(timed);
    const long wholeSeconds = remaining > 0.0f ? static_cast<long>(std::floor(remaining)) : 0;
    if (wholeSeconds == teamTimerWholeSeconds) {
        return;
    }
    teamTimerWholeSeconds = wholeSeconds;
    const std::string text = HudFormat::TimerText(remaining);
    // Different second counts could still give the same text, so the string is compared as well
    // before the label is touched.
    if (text != teamTimerString) {
        teamTimerString = text;
        Widgets::SetLabel(teamTimerText, teamTimerString);
    }
}

// The teams finish red, blue, yellow; the tracker follows the first whose alert is not shown.
// False when this frame's tracker work ends here.
bool BridgeCanvasMain::UpdateTeamSequence(WorkerColor& timed) {
    // Both instances are dereferenced unchecked; the caller has tested them in the same frame.
    const BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    const BridgeGameManager& game = *BridgeGameManager::instance;
    // One alert is handled per call. If red and blue are both done, this frame opens the screen
    // for red and the next one for blue, so no completion is passed over.
    if (!isTeamDoneAlertRedShown) {
        if (segments.areaDoneFlagRed) {
            isTeamDoneAlertRedShown = true;
            SaveShownOnce(Keys::SHOWN_TAG_RED);
            OpenCompletionScreen(WorkerColor::RED);
            // The gold medal depends on the clock of the following team: here blue must still have
            // time left, and further down yellow decides for blue. It is set after the screen has
            // been opened, so it is the later picture.
            if (game.RemainingBlueTeamTime() > 0.0f) {
                ShowMedal(true);
            }
            return false;
        }
        timed = WorkerColor::RED;
        return true;
    }
    if (!isTeamDoneAlertBlueShown) {
        if (segments.areaDoneFlagBlue) {
            isTeamDoneAlertBlueShown = true;
            SaveShownOnce(Keys::SHOWN_TAG_BLUE);
            OpenCompletionScreen(WorkerColor::BLUE);
            if (game.RemainingYellowTeamTime() > 0.0f) {
                ShowMedal(true);
            }
            return false;
        }
        timed = WorkerColor::BLUE;
        return true;
    }
    if (!isTeamDoneAlertYellowShown) {
        if (segments.areaDoneFlagYellow) {
            isTeamDoneAlertYellowShown = true;
            SaveShownOnce(Keys::SHOWN_TAG_YELLOW);
            OpenCompletionScreen(WorkerColor::YELLOW);
            return false;
        }
        timed = WorkerColor::YELLOW;
        return true;
    }
    // All three alerts have been shown, so no clock is left to display.
    Widgets::SetShown(teamTimer, false);
    return false;
}

void BridgeCanvasMain::UpdateTeamCompletionMedal(WorkerColor color) {
    Log::Info(std::string("UPDATE: ") + WorkerColorName(color));
    const int index = static_cast<int>(color);
    // The colour is used as an array index, so a value outside the medal list is turned away
    // before anything is written.
    if (index < 0 || index >= static_cast<int>(teamMedalComplete.size())) {
        return;
    }
    teamMedalComplete[index] = true;
    const bool alertShown[] = {isTeamDoneAlertRedShown, isTeamDoneAlertBlueShown, isTeamDoneAlertYellowShown};
    // Once a team's alert has been shown its medal is settled; without this test the basic picture
    // could replace a gold one.
    if (!alertShown[index]) {
        ShowMedal(false);
    }
}

void BridgeCanvasMain::ShowMedal(bool gold) {
    medalGold = gold;
    Widgets::SetPicture(completionAwardImage, gold ? completionAwardGoldSprite : completionAwardBasicSprite);
}

// ---- Decorations ----

int BridgeCanvasMain::UnlockedDecorationCount() const {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    int count = 0;
    // The null test sits in the loop condition, so without a decoration manager the count is 0.
    for (int i = 0; decorations && i < decorations->Count(); ++i) {
        count += decorations->IsUnlocked(i) ? 1 : 0;
    }
    return count;
}

bool BridgeCanvasMain::AnyUnlockedDecorationNotBought() const {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const std::vector<bool>& bought = BridgeDecorationButton::UpgradesBought();
    for (int i = 0; decorations && i < decorations->Count(); ++i) {
        // The bought list may be shorter than the list of decorations; a missing entry counts as
        // not bought.
        const bool isBought = static_cast<size_t>(i) < bought.size() && bought[i];
        if (decorations->IsUnlocked(i) && !isBought) {
            return true;
        }
    }
    return false;
}

void BridgeCanvasMain::BuildDecorationList() {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const int count = decorations ? decorations->Count() : 0;
    // The purchase flags and the queue are reset before the template test, so they match this
    // bridge's decorations even when there is no list to fill.
    BridgeDecorationButton::ResetUpgradesBought(static_cast<size_t>(count));
    BridgeDecorationButton::upgradeQueue = 0;
    if (!decorationUpgradeButtonTemplate || !decorationUpgradeScrollviewContent) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        GameObject* entry = Instantiate(*decorationUpgradeButtonTemplate, decorationUpgradeScrollviewContent);
        entry->name = "DecorationEntry" + std::to_string(i);
        entry->SetActive(true);
        if (BridgeDecorationButton* button = entry->GetComponent<BridgeDecorationButton>()) {
            button->Init(i);
        }
    }
}

void BridgeCanvasMain::UpdateDecorationMarker() {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    DecorationMarkerInputs& seen = decorationMarkerInputs;
    const int decorationCount = decorations ? decorations->Count() : 0;
    const float asphaltSize = segments ? segments->asphaltSize : 0.0f;
    // Counting the decorations in each frame is avoided by comparing what the counts depend on. If
    // unlocking ever comes to depend on something else, it must join this comparison, or the
    // marker will show an old state.
    if (seen.decorations != decorations || seen.segments != segments || seen.count != decorationCount ||
        seen.asphaltSize != asphaltSize || seen.boughtChanges != BridgeDecorationButton::UpgradesBoughtChanges()) {
        seen.decorations = decorations;
        seen.segments = segments;
        seen.count = decorationCount;
        seen.asphaltSize = asphaltSize;
        seen.boughtChanges = BridgeDecorationButton::UpgradesBoughtChanges();
        decorationMarkerUnlocked = UnlockedDecorationCount();
        decorationMarkerWaiting = AnyUnlockedDecorationNotBought();
    }
    const int count = decorationMarkerUnlocked;
    const bool waiting = decorationMarkerWaiting;
    // The marker means something unlocked since the last look. If the panel was opened with 2
    // unlocked, the marker returns at 3 while one is unbought, and the next opening stores 3 and
    // clears it.
    const bool marker = waiting && count != lastOpenDecorationsCount;
    Widgets::SetShown(decorationUpgradeAlert, marker);
    // Until the first answer the decoration button itself pulses, with or without the marker;
    // after that only the marker does.
    if (waiting && !isDecorationAlertFirstTime) {
        Pulse(decorationButton, HudFormat::AlertPulseScale(pulseWave));
    }
    if (marker && isDecorationAlertFirstTime) {
        Pulse(decorationUpgradeAlert, HudFormat::AlertPulseScale(pulseWave));
    }
}

void BridgeCanvasMain::OnDecorationPanelButtonPressed() {
    Widgets::SetShown(decorationPanel, !Widgets::IsShown(decorationPanel));
}

void BridgeCanvasMain::OnDecorationButtonClicked() {
    // Only a click while the alert is visible counts as the answer, so opening the panel earlier
    // does not use up the first-time hint.
    if (Widgets::IsShown(decorationUpgradeAlert)) {
        isDecorationAlertFirstTime = true;
        SaveShownOnce(Keys::SHOWN_TAG_DECO_ANIM);
    }
    // Stored on every click; the next marker update compares against it and takes the alert away.
    lastOpenDecorationsCount = UnlockedDecorationCount();
    ReportClickUI("Decorations");
}

void BridgeCanvasMain::OnCloseButtonClickSound() {
    PlayDialogCloseSound();
}

void BridgeCanvasMain::StartUpgradeCounter(int decorationIndex, float delay) {
    StartRoutine(UpgradeCounterRoutine(this, decorationIndex, delay));
}

// The queue goes down by one, the decoration stands, and the game manager's upgrade particle
// plays for 7 seconds just in front of it (10 units toward the camera).
void BridgeCanvasMain::RevealDecoration(int decorationIndex) {
    // The queue drops before the index is tested, so a decoration that cannot be shown still gives
    // up its place, and the limit keeps the count from going below zero.
    BridgeDecorationButton::upgradeQueue = std::max(BridgeDecorationButton::upgradeQueue - 1, 0);
    PlayUpgradePlacedSound();
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    if (!decorations || decorationIndex < 0 || decorationIndex >= decorations->Count()) {
        return;
    }
    GameObject* object = decorations->upgradeData[decorationIndex].upgradeGO;
    if (!object) {
        return;
    }
    object->SetActive(true);
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (game && game->upgradeParticle) {
        const glm::vec3 position = object->Position() - 10.0f * ViewDirection();
        // The quaternion is given with w first, so this is the identity: the particle keeps world
        // orientation and does not turn with the camera.
        GameObject* burst = Instantiate(*game->upgradeParticle, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        burst->SetActive(true);
        Destroy(burst, 7.0f);
    }
}

// ---- Floating amounts ----

void BridgeCanvasMain::OnAddCurrencyFromMadeSegment(const BigNumber& amount, const glm::vec3& position, bool show) {
    // With show off the amount leaves no trace here, not even in the counter that
    // ShowFloatingAmount raises.
    if (!show) {
        return;
    }
    // The particles start 5 units nearer to the camera than the text's point.
    ShowFloatingAmount(amount, position, position - 5.0f * ViewDirection());
}

void BridgeCanvasMain::OnAddCurrencyFromLunchBreakSegmentIE(const BigNumber& amount, bool show) {
    if (!show) {
        return;
    }
    const glm::vec3 forward = ViewDirection();
    // The amount appears where the player points. Without a camera the point stays at the origin
    // and the direction is z, which puts the text at z = -10 and the particles at z = -15.
    glm::vec3 point(0.0f);
    if (const Camera* camera = Camera::Main()) {
        const glm::vec2 pointer = Input::PointerPosition();
        point = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0.0f}, UiCanvas::ScreenSize());
    }
    const glm::vec3 textPosition = point - 10.0f * forward;
    ShowFloatingAmount(amount, textPosition, textPosition - 5.0f * forward);
}

void BridgeCanvasMain::ShowFloatingAmount(const BigNumber& amount, const glm::vec3& textPosition,
                                          const glm::vec3& particlePosition) {
    // The record and the count are kept even if neither template is set, so they tell what was
    // asked for, not what was drawn.
    lastFloatingAmount = {amount, textPosition};
    ++floatingAmountCount;
    if (cashEarnTemplate) {
        GameObject* text = Instantiate(*cashEarnTemplate, gameObject());
        // Drawn right over the scene's particles and under every bar, button and panel.
        if (particleEffectLayer && particleEffectLayer->Parent() == gameObject()) {
            text->SetSiblingIndex(particleEffectLayer->SiblingIndex() + 1);
        }
        // The text gets its place before it is switched on, so it does not flash up at the
        // template's position. The routine started below then moves it and finally destroys it.
        Widgets::PlaceAtWorldPoint(text, textPosition);
        text->SetActive(true);
        Widgets::SetLabelInChildren(text, fmt::format("+{}", amount.GetString()));
        StartRoutine(FloatingAmountRoutine(text, textPosition));
    }
    if (cashEarnParticle) {
        GameObject* burst = Instantiate(*cashEarnParticle, particlePosition, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        burst->SetActive(true);
        // Nothing else holds on to the particles, so their removal after one second is arranged
        // right here.
        Destroy(burst, 1.0f);
    }
}

}  // namespace bw
