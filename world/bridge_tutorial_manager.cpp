/*
 * Each frame Update picks the step for stateIndex, and the step points the hand, shows or hides
 * team tabs and reads whether a tab is open. Progress comes from the saved keys in Awake and moves
 * on through AdvanceState, called here when an awaited tab is seen open. Canvas, game manager,
 * camera and workers are reached through their shared instances, which are checked for null
 * because they may not exist yet. The steps repeat every frame, so one-time work such as gifts,
 * camera set-up and remembered tab colours is guarded by flags or a look-up.
 */
#include "world/bridge_tutorial_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/platform/platform_services.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "world/camera_scroll_and_zoom.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;

// ASCII lowering (tab names are ASCII): no locale look-up for each letter.
char Lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the tab's name, lowered, holds the word (asked many times a frame: no copy).
bool NameHas(const BridgeCanvasMain::Tabs& tab, const std::string& word) {
    // The word must be given in lower case, since only the name's letters are lowered: "red" is
    // found in "RedTeam", while "RED" would match nothing.
    const std::string& name = tab.tabName;
    if (word.size() > name.size()) {
        return false;
    }
    for (size_t start = 0; start + word.size() <= name.size(); ++start) {
        size_t matched = 0;
        while (matched < word.size() && Lowered(name[start + matched]) == word[matched]) {
            ++matched;
        }
        if (matched == word.size()) {
            return true;
        }
    }
    return false;
}

// The centre of an interface element in canvas units, or none when it has no rectangle.
bool CanvasCentre(const GameObject* object, glm::vec2& centre) {
    // Without a rectangle the centre is left unset, so callers may use it only after a true
    // result.
    const UiRect* rect = object ? object->GetComponent<UiRect>() : nullptr;
    if (!rect) {
        return false;
    }
    centre = rect->CanvasRect().Center();
    return true;
}

}  // namespace

// Only the references and tints set by the scene are listed; the progress fields are read from the
// saved keys in Awake.
void BridgeTutorialManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("redWorkerTab", redWorkerTab);
    visitor.Field("blueWorkerTab", blueWorkerTab);
    visitor.Field("yellowWorkerTab", yellowWorkerTab);
    visitor.Field("redWorkerUpgradeButton", redWorkerUpgradeButton);
    visitor.Field("blueWorkerUpgradeButton", blueWorkerUpgradeButton);
    visitor.Field("yellowWorkerUpgradeButton", yellowWorkerUpgradeButton);
    ColorField(visitor, "tutorialTabHighlightRed", tutorialTabHighlightRed);
    ColorField(visitor, "tutorialTabHighlightBlue", tutorialTabHighlightBlue);
    ColorField(visitor, "tutorialTabHighlightYellow", tutorialTabHighlightYellow);
}

// The second argument of each load is the value for a player with no saved progress: step 0 with
// nothing bought or built.
void BridgeTutorialManager::Awake() {
    instance = this;
    isTutorialDone = Keys::LoadBool(Keys::TUTORIAL_DONE, false);
    stateIndex = Keys::LoadInt(Keys::TUTORIAL_STATE_INDEX, 0);
    isFirstRowDone = Keys::LoadBool(Keys::TUTORIAL_FIRST_ROW, false);
    isFirstGirderDone = Keys::LoadBool(Keys::TUTORIAL_FIRST_GIRDER, false);
    followRedWorker = Keys::LoadBool(Keys::TUTORIAL_CAM_FOLLOW, false);
    isRedWorkerBought = Keys::LoadBool(Keys::TUTORIAL_RED_WORKER, false);
    isBlueWorkerBought = Keys::LoadBool(Keys::TUTORIAL_BLUE_WORKER, false);
    isYellowWorkerBought = Keys::LoadBool(Keys::TUTORIAL_YELLOW_WORKER, false);
}

// The canvas and the game manager may be created after this object, so the tabs are set on
// the first frame once they all exist, and again on every later enable.
void BridgeTutorialManager::OnEnable() {
    // Cleared on each enable, so the camera follow and the tap hint are set up afresh if step 2 is
    // running.
    isCamFollowFlagDone = false;
    if (!BridgeCanvasMain::instance || !BridgeGameManager::instance) {
        return;
    }
    // Set only once both instances exist; until then Update calls this method again each frame.
    enabledOnce = true;
    TurnTab("red", true);
    if (!IsRunning()) {
        TurnTab("blue", true);
        TurnTab("yellow", true);
    } else {
        // BLUE waits for the first girder and YELLOW for the first row, so a resumed game shows
        // just the tabs already earned.
        TurnTab("blue", isFirstGirderDone);
        TurnTab("yellow", isFirstRowDone);
    }
}

// Cleared only if it still points here, so an object that has since taken the place of this one is
// kept.
void BridgeTutorialManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

// Without a game manager the bridge name is unknown, which counts as not running.
bool BridgeTutorialManager::IsRunning() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return !isTutorialDone && game &&
           (game->bridgeName == BridgeGameManager::kFirstBridgeName ||
            game->bridgeName == BridgeGameManager::kSecondTutorialBridgeName);
}

// ---- Tabs ----

void BridgeTutorialManager::TurnTab(const std::string& tabName, bool turnOn) {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) {
        return;
    }
    for (const BridgeCanvasMain::Tabs& tab : canvas->tabs) {
        if (NameHas(tab, tabName)) {
            Widgets::SetShown(tab.tabButton, turnOn);
        }
    }
}

bool BridgeTutorialManager::CheckIfTabIsActive(const std::string& tabName) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) {
        return false;
    }
    for (const BridgeCanvasMain::Tabs& tab : canvas->tabs) {
        // The first of the tab's objects stands for its whole panel; a tab without objects counts
        // as closed.
        if (NameHas(tab, tabName) && !tab.tabObjects.empty() && Widgets::IsShown(tab.tabObjects.front())) {
            return true;
        }
    }
    return false;
}

void BridgeTutorialManager::CheckIfTabIsActivatedTutorial(const std::string& tabName) {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) {
        return;
    }
    struct Team {
        const char* word;
        bool BridgeCanvasMain::*pressed;
        const char* key;
    };
    // Ties each team's word to its canvas flag, held as a pointer to member, and to its save key,
    // so one loop serves all three teams.
    static constexpr Team kTeams[] = {
        {"red", &BridgeCanvasMain::isRedTabPressed, Keys::TUTORIAL_RED_TAB},
        {"blue", &BridgeCanvasMain::isBlueTabPressed, Keys::TUTORIAL_BLUE_TAB},
        {"yellow", &BridgeCanvasMain::isYellowTabPressed, Keys::TUTORIAL_YELLOW_TAB},
    };
    for (const BridgeCanvasMain::Tabs& tab : canvas->tabs) {
        if (!NameHas(tab, tabName) || tab.tabObjects.empty() || !Widgets::IsShown(tab.tabObjects.front())) {
            continue;
        }
        for (const Team& team : kTeams) {
            // The flag keeps a tab that stays open from advancing the step again on every frame;
            // it is set before the advance.
            if (!NameHas(tab, team.word) || canvas->*team.pressed) {
                continue;
            }
            canvas->*team.pressed = true;
            AdvanceState();
            Keys::SaveBool(team.key, true);
        }
    }
}

// Saved at once, so a restart resumes at the new step. Nothing stops the count at the last step:
// values past 6 fall to the default case of Update.
void BridgeTutorialManager::AdvanceState() {
    stateIndex += 1;
    Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, stateIndex);
}

// ---- The hand ----

float BridgeTutorialManager::HandScale(float t) {
    // The ping-pong rises from 0 to 2.5 and falls back, a full cycle of 5 / 3 seconds. At t = 0, p
    // is 0 and the scale 1.06; at t = 1, wrapped is 3, p is 5 - 3 = 2 and the scale 0.94. The
    // smallest scale is 0.91, at p = 2.5.
    constexpr float kLength = 2.5f;
    const float wrapped = std::fmod(t * 3.0f, 2.0f * kLength);
    const float p = wrapped <= kLength ? wrapped : 2.0f * kLength - wrapped;
    return 1.0f + (1.0f - p) * 0.06f;
}

void BridgeTutorialManager::HandShow(glm::vec2 canvasPoint) {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    GameObject* hand = canvas ? canvas->handSprite : nullptr;
    if (!hand) {
        return;
    }
    Widgets::SetShown(hand, true);
    if (UiRect* rect = hand->GetComponent<UiRect>()) {
        // Both anchors go to the lower-left corner, the origin of canvas points, so that the point
        // can be used directly as the anchored position.
        rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
        rect->SetAnchoredPosition(canvasPoint);
    }
    const float scale = HandScale(Time::time);
    hand->SetLocalScale(glm::vec3(scale));
}

void BridgeTutorialManager::HandHide() {
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        Widgets::SetShown(canvas->handSprite, false);
    }
}

bool BridgeTutorialManager::HandTarget(glm::vec2& screenPoint) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    GameObject* hand = canvas ? canvas->handSprite : nullptr;
    UiRect* rect = hand ? hand->GetComponent<UiRect>() : nullptr;
    if (!rect || !hand->activeInHierarchy()) {
        return false;
    }
    // The fingertip is the hand's pivot, which scaling leaves in place.
    const UiBounds bounds = rect->ScreenRect();
    // The pivot is a share of the rectangle: with min (100, 200), size (80, 60) and pivot (0.5, 1)
    // the point is (140, 260).
    screenPoint = bounds.min + rect->pivot * bounds.Size();
    return true;
}

void BridgeTutorialManager::HighlightTab(GameObject* tab, const glm::vec4& color) {
    if (!tab) {
        return;
    }
    const bool known = std::any_of(tabColours.begin(), tabColours.end(),
                                   [tab](const TabColour& entry) { return entry.tab == tab; });
    // The colour must be read before the tint below. This runs every frame, and a second reading
    // would store the tint as the tab's own colour.
    if (!known) {
        tabColours.push_back({tab, Widgets::PictureColor(tab)});
    }
    Widgets::SetPictureColor(tab, color);
    glm::vec2 centre;
    if (CanvasCentre(tab, centre)) {
        HandShow(centre);
    }
}

void BridgeTutorialManager::HighlightButton(GameObject* button) {
    // A button without a rectangle leaves the hand where it was, neither moved nor hidden.
    glm::vec2 centre;
    if (CanvasCentre(button, centre)) {
        HandShow(centre);
    }
}

void BridgeTutorialManager::HighlightRedWorkerTab() { HighlightTab(redWorkerTab, tutorialTabHighlightRed); }
void BridgeTutorialManager::HighlightBlueWorkerTab() { HighlightTab(blueWorkerTab, tutorialTabHighlightBlue); }
void BridgeTutorialManager::HighlightYellowWorkerTab() { HighlightTab(yellowWorkerTab, tutorialTabHighlightYellow); }
void BridgeTutorialManager::HighlightRedWorker() { HighlightButton(redWorkerUpgradeButton); }
void BridgeTutorialManager::HighlightBlueWorker() { HighlightButton(blueWorkerUpgradeButton); }
void BridgeTutorialManager::HighlightYellowWorker() { HighlightButton(yellowWorkerUpgradeButton); }

void BridgeTutorialManager::ResetTab(GameObject* tab) {
    if (!tab) {
        return;
    }
    tab->SetLocalScale(glm::vec3(1.0f));
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    // A tab that was never highlighted in this scene, as after resuming at a later step, has no
    // entry and keeps its present colour. Entries stay in the list, so repeating this every frame
    // gives the same result.
    for (const TabColour& entry : tabColours) {
        if (entry.tab != tab) {
            continue;
        }
        Widgets::SetPictureColor(tab, entry.colour);
        if (!canvas) {
            continue;
        }
        // The panel behind the open tab took the tab's colour when it was pressed highlighted.
        for (const BridgeCanvasMain::Tabs& shown : canvas->tabs) {
            if (shown.tabButton == tab && !shown.tabObjects.empty() && Widgets::IsShown(shown.tabObjects.front())) {
                Widgets::SetPictureColor(canvas->tabsBackgroundImage, entry.colour);
            }
        }
    }
}

// ---- The camera ----

// The worker spawns on the bank, where the upgrade panel covers it. The camera keeps the
// offset it starts with, so it starts with the worker a quarter of the way up the free band
// between the upgrade panel and the top bar: the returned shift of the controller does that
// (zero when the worker already shows in that band, or without a camera or panels).
glm::vec3 BridgeTutorialManager::OffsetIntoView(const GameObject& worker) const {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    const Camera* camera = Camera::Main();
    const UiRect* panel = canvas && canvas->upgradesPanel ? canvas->upgradesPanel->GetComponent<UiRect>() : nullptr;
    const UiRect* topBar = canvas && canvas->cashCurrent ? canvas->cashCurrent->GetComponent<UiRect>() : nullptr;
    if (!camera || !panel || !topBar) {
        return glm::vec3(0.0f);
    }
    const glm::ivec2 screenSize = PlatformServices::ScreenSize();
    const float bandBottom = panel->ScreenRect().max.y;
    const float bandTop = topBar->ScreenRect().min.y;
    // With no free band between the panel and the bar there is nowhere to bring the worker, so the
    // camera is not shifted.
    if (bandTop <= bandBottom) {
        return glm::vec3(0.0f);
    }
    const glm::vec3 onScreen = camera->WorldToScreenPoint(worker.Position(), screenSize);
    // With a band from 400 to 1400 pixels the margin is 100: a worker at 500 to 1300 stays as it
    // is, and one at 300 is brought to 400 + 1000 * 0.25 = 650.
    const float margin = (bandTop - bandBottom) * kWorkerBandMargin;
    if (onScreen.y >= bandBottom + margin && onScreen.y <= bandTop - margin) {
        return glm::vec3(0.0f);
    }
    // An orthographic camera moved by the difference of two points at one depth on the rays
    // of two screen points shows at the second what it showed at the first.
    const glm::vec3 wanted(onScreen.x, bandBottom + (bandTop - bandBottom) * kWorkerBandPlace, onScreen.z);
    return camera->ScreenToWorldPoint(onScreen, screenSize) - camera->ScreenToWorldPoint(wanted, screenSize);
}

void BridgeTutorialManager::CamFollowRedWorker() {
    const BridgeWorkersManager* workers = BridgeWorkersManager::instance;
    CameraScrollAndZoom* camera = CameraScrollAndZoom::instance;
    // Returning without setting the flag lets StepFollowWorker try again next frame, until the
    // worker exists.
    if (!workers || workers->workers.empty() || isCamFollowFlagDone) {
        return;
    }
    const BridgeWorkersController* first = workers->workers.front();
    GameObject* worker = first ? first->gameObject() : nullptr;
    if (!worker || worker->IsDestroyed()) {
        return;
    }
    isCamFollowFlagDone = true;
    if (camera) {
        camera->workerToFollow = worker;
        // The offset runs from worker to camera. With the camera at height 10, the worker at 4 and
        // a shift of -2 it becomes 4, which lowers the camera and so raises the worker on screen.
        camera->initOffset = camera->gameObject()->Position() - worker->Position() + OffsetIntoView(*worker);
        camera->followRedWorker = true;
    }
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        Widgets::SetShown(canvas->tapToSpeedText, true);
    }
}

// ---- The steps ----

void BridgeTutorialManager::GrantGift(bool& granted, int amount) {
    // The steps ask for their gift every frame; the caller's flag, passed by reference, lets it
    // through once.
    if (granted) {
        return;
    }
    granted = true;
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(BigNumber(amount));
    }
}

void BridgeTutorialManager::StepFollowWorker() {
    // Until the follow flag is set this step does nothing, and the hand stays as the step before
    // left it.
    if (!followRedWorker) {
        return;
    }
    CamFollowRedWorker();
    if (CameraScrollAndZoom* camera = CameraScrollAndZoom::instance) {
        // Set again each frame, beyond the one-time set-up above, so the follow holds and the
        // player cannot scroll away during this step.
        camera->followRedWorker = true;
        camera->canControl = false;
    }
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    glm::vec2 hint;
    if (canvas && CanvasCentre(canvas->tapToSpeedText, hint)) {
        HandShow(hint - glm::vec2(0.0f, kHandBelowHint));
    }
}

void BridgeTutorialManager::StepOpenBlue() {
    // The step can be reached before the girder is recorded as built; until then only the hand is
    // hidden.
    if (!isFirstGirderDone) {
        HandHide();
        return;
    }
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        Widgets::SetShown(canvas->tapToSpeedText, false);
    }
    TurnTab("blue", true);
    TurnTab("yellow", false);
    HighlightBlueWorkerTab();
    // This may already advance stateIndex, yet the rest of the method still runs, so the gift is
    // paid and the camera freed even if the tab is open on the first frame. Step 4 does neither.
    CheckIfTabIsActivatedTutorial("blue");
    timeToBuyBlue = true;
    GrantGift(isBlueMoneyAdded, kBlueGift);
    if (CameraScrollAndZoom* camera = CameraScrollAndZoom::instance) {
        camera->canControl = true;
        camera->followRedWorker = false;
    }
}

void BridgeTutorialManager::StepOpenYellow() {
    // The BLUE request stays on through step 4 and ends here, once the first BLUE worker has been
    // bought.
    timeToBuyBlue = false;
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // The row check saves TUTORIAL_FIRST_ROW itself when the row is finished.
    isFirstRowDone = segments && segments->CheckIfRowIsDoneForAsphalt(kFirstRow).first;
    if (!isFirstRowDone) {
        HandHide();
        return;
    }
    timeToBuyYellow = true;
    GrantGift(isYellowMoneyAdded, kYellowGift);
    TurnTab("yellow", true);
    HighlightYellowWorkerTab();
    CheckIfTabIsActivatedTutorial("yellow");
}

void BridgeTutorialManager::Update() {
    // Covers the case where OnEnable came before the canvas or the game manager; TurnTab needs the
    // canvas to show anything.
    if (!enabledOnce) {
        OnEnable();
    }
    if (!IsRunning()) {
        return;
    }
    // A step that advances inside its case finishes that case first; the new step starts on the
    // next frame.
    switch (stateIndex) {
        case 0:
            HighlightRedWorkerTab();
            CheckIfTabIsActivatedTutorial("red");
            TurnTab("blue", false);
            TurnTab("yellow", false);
            break;
        case 1:
            // Undoes the tint of step 0, together with that of the panel background if the tab is
            // open. Steps 4 and 6 do the same for their teams.
            ResetTab(redWorkerTab);
            if (CheckIfTabIsActive("red")) {
                HighlightRedWorker();
            } else {
                // With the panel closed its button is out of sight, so the hand must not go on
                // pointing at it.
                HandHide();
            }
            break;
        case 2:
            StepFollowWorker();
            break;
        case 3:
            StepOpenBlue();
            break;
        case 4:
            ResetTab(blueWorkerTab);
            if (CheckIfTabIsActive("blue")) {
                HighlightBlueWorker();
            } else {
                HandHide();
            }
            break;
        case 5:
            StepOpenYellow();
            break;
        case 6:
            ResetTab(yellowWorkerTab);
            if (CheckIfTabIsActive("yellow")) {
                HighlightYellowWorker();
            } else {
                HandHide();
            }
            break;
        default:
            // Reached from step 7 on: the request for a YELLOW worker, set in step 5, ends here.
            timeToBuyYellow = false;
            HandHide();
            break;
    }
}

}  // namespace bw
