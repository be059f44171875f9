// BridgeCanvasMain: the screens of a finished team and a finished bridge, the confetti, and the
// lunch break whose sandwich the player eats tap by tap.
//
// A team that finishes in time earns 5 diamonds; its completion screen then gives the next team
// a speed bonus, 0.5 for a watched ad and 0.2 without. The yellow team finishes the bridge: no
// completion screen, but the ending with the way to the next bridge.

#include <cmath>

#include "construction/bridge_workers_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

constexpr int kTeamDoneDiamonds = 5;
constexpr float kWatchedTeamBonus = 0.5f;
constexpr float kClaimedTeamBonus = 0.2f;

// The texts of the completion screen's title, by colour (RED, BLUE).
constexpr int kTeamDoneTextIDs[2] = {300, 301};
const glm::vec4 kTeamDoneColors[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};

WorkerColor NextTeam(WorkerColor color) {
    return color == WorkerColor::RED ? WorkerColor::BLUE : color == WorkerColor::BLUE ? WorkerColor::YELLOW
                                                                                      : WorkerColor::RED;
}

void SetTeamBonus(WorkerColor color, float value) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->SetTeamSpeedModifier(color, value);
    }
}

// Five bursts of the area-done particles near the screen's centre, a second apart.
Routine ConfettiRoutine() {
    Log::Info("CONFETTI");
    for (int burst = 0; burst < 5; ++burst) {
        if (burst > 0) {
            co_await WaitSeconds(1.0f);
        }
        const BridgeGameManager* game = BridgeGameManager::instance;
        const Camera* camera = Camera::Main();
        if (!game || !game->areaDoneParticle || !camera) {
            continue;
        }
        const glm::ivec2 screen = UiCanvas::ScreenSize();
        const glm::vec3 centre = camera->ScreenToWorldPoint(
            {static_cast<float>(screen.x / 2), static_cast<float>(screen.y / 2), 0.0f}, screen);
        const glm::vec3 offset(static_cast<float>(Random::Range(-3, 3)), static_cast<float>(Random::Range(-3, 3)), 0.0f);
        GameObject* copy = Instantiate(*game->areaDoneParticle, centre + offset, game->areaDoneParticle->Rotation());
        copy->SetActive(true);
        Destroy(copy, 7.0f);
    }
}

}  // namespace

// ---- Team done ----

void BridgeCanvasMain::DisplayTeamDoneAlert(WorkerColor color) {
    BridgeGameManager* game = BridgeGameManager::instance;
    const bool inTime = game && game->RemainingTeamTime(color) > 0.0f;
    switch (color) {
        case WorkerColor::RED: isTeamDoneAlertRedShown = true; break;
        case WorkerColor::BLUE: isTeamDoneAlertBlueShown = true; break;
        case WorkerColor::YELLOW: isTeamDoneAlertYellowShown = true; break;
    }
    if (inTime) {
        if (color != WorkerColor::YELLOW) {
            Widgets::SetShown(teamDoneBonusGrayout, false);
            Widgets::SetShown(teamDoneBonusGrayoutHint, false);
        }
        game->diamonds += kTeamDoneDiamonds;
        UpdateDiamonds();
        UpdateOpenDiamondButtons();
    }

    if (color == WorkerColor::YELLOW) {
        Widgets::SetShown(completionTrackingRoot, false);
        const int sceneCount = static_cast<int>(SceneManager::SceneList().size());
        if (game && game->levelIndex < sceneCount - 1) {
            for (GameObject* late : endingButtonLateElements) {
                Widgets::SetShown(late, !inTime);
            }
            for (GameObject* fast : endingButtonFastElements) {
                Widgets::SetShown(fast, inTime);
            }
            Widgets::SetShown(endingButton, true);
        }
        Widgets::SetShown(endingBridgeCompletedMessage, true);
        if (!rateUsSeenFirstTime) {
            DisplayRateUsPanel();
        }
        return;
    }

    const int team = static_cast<int>(color);
    teamDoneColor = color;
    Widgets::SetLabelColor(teamNameText, kTeamDoneColors[team]);
    Widgets::SetLabel(teamNameText, LocalizedText(kTeamDoneTextIDs[team]));
    if (team < static_cast<int>(workerIconSprites.size())) {
        Widgets::SetPicture(teamDoneIcon, workerIconSprites[team]);
    }
    RefreshTeamDoneWatchButton();
    Widgets::SetShown(teamDoneScreen, true);
}

// The watch button takes presses exactly while a rewarded ad is ready (while the screen shows).
void BridgeCanvasMain::RefreshTeamDoneWatchButton() {
    const bool adReady = AdManager::instance && AdManager::instance->IsRewardedVideoReady();
    Widgets::SetInteractable(teamDoneWatchAdButton, adReady);
}

void BridgeCanvasMain::OnTeamDoneWatchAdPressed() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (game && game->noAds) {
        CloseTeamDoneScreen();
        SetTeamBonus(NextTeam(teamDoneColor), kWatchedTeamBonus);
        return;
    }
    if (AdManager* ads = AdManager::instance) {
        ads->adType = teamDoneColor == WorkerColor::RED ? AdType::TeamDoneRed : AdType::TeamDoneBlue;
        ads->ShowRewarded();
    }
}

void BridgeCanvasMain::OnTeamDoneClaimBonusPressed() {
    SetTeamBonus(NextTeam(teamDoneColor), kClaimedTeamBonus);
    CloseTeamDoneScreen();
}

void BridgeCanvasMain::CloseTeamDoneScreen() { Widgets::SetShown(teamDoneScreen, false); }

// ---- The ending ----

void BridgeCanvasMain::OnEndingButtonPressed() {
    PlayBasicClickSound();
    NextLevel();
}

void BridgeCanvasMain::StartConfette() { StartRoutine(ConfettiRoutine()); }

// ---- The completion tracker's medal after a reload ----

// A colour's timer that ran out in an earlier session does not run out again: the first frame
// sets the medal from the saved timers, by the same rule as when they run out (without its
// log line, which belongs to the moment itself).
void BridgeCanvasMain::RestoreMedal() {
    medalRestored = true;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    ShowMedal(true);
    const bool alertShown[] = {isTeamDoneAlertRedShown, isTeamDoneAlertBlueShown, isTeamDoneAlertYellowShown};
    for (int team = 0; team < 3; ++team) {
        const WorkerColor color = static_cast<WorkerColor>(team);
        if (game->currentTeamTimers[team] > 0.0f && game->RemainingTeamTime(color) <= 0.0f) {
            teamMedalComplete[team] = true;
            if (!alertShown[team]) {
                ShowMedal(false);
            }
        }
    }
}

// ---- The lunch break ----

void BridgeCanvasMain::ActivateBreakTime() {
    Widgets::SetShown(breakTimePanel, true);
    sandwichLeft = 1.0f;
    breakWasShown = true;
    Widgets::SetFill(sandwichSprite, sandwichLeft);
}

// A break shown some other way than ActivateBreakTime begins with a whole sandwich too.
void BridgeCanvasMain::NoticeBreakStart() {
    const bool shown = Widgets::IsShown(breakTimePanel);
    if (shown && !breakWasShown) {
        sandwichLeft = 1.0f;
        Widgets::SetFill(sandwichSprite, sandwichLeft);
    }
    breakWasShown = shown;
}

// A press on the sandwich eats a bite; presses elsewhere on the panel do nothing, and so do
// presses on whatever lies over the panel (a full-screen ad, another popup).
void BridgeCanvasMain::CheckLunchBreakTap() {
    NoticeBreakStart();
    if (!Input::GetPointerDown()) {
        return;
    }
    const glm::vec2 point = Input::PointerPosition();
    const UiRect* rect = sandwichSprite ? sandwichSprite->GetComponent<UiRect>() : nullptr;
    if (rect && !rect->ContainsScreenPoint(point)) {
        return;
    }
    const UiRect* topmost = UiEventSystem::RaycastTopmost(point);
    if (topmost && breakTimePanel && topmost->gameObject() != breakTimePanel &&
        !topmost->gameObject()->IsChildOf(*breakTimePanel)) {
        return;
    }
    EatSandwichBite(true);
}

float BridgeCanvasMain::SandwichLeft() {
    NoticeBreakStart();
    return sandwichLeft;
}

bool BridgeCanvasMain::EatSandwichBite(bool show) {
    NoticeBreakStart();
    BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!Widgets::IsShown(breakTimePanel) || !game || !data) {
        return false;
    }
    if (game->vibrationActive) {
        PlatformServices::Vibrate();
    }
    const BigNumber perSegment = data->GetMoneyPerSegmentReward();
    const BigNumber amount = perSegment * 2.0f;
    game->AddCurrency(amount);
    Log::Info("LUNCH: " + perSegment.GetString() + " * 2f -> " + amount.GetString());
    OnAddCurrencyFromLunchBreakSegmentIE(amount, show);
    sandwichLeft -= Random::Range(0.08f, 0.2f);
    if (sandwichLeft <= 0.0f) {
        sandwichLeft = 0.0f;
        Widgets::SetShown(breakTimePanel, false);
        breakWasShown = false;
        if (BridgeWorkersManager* workers = BridgeWorkersManager::instance) {
            workers->OnSomeSegmentDone();
        }
    }
    Widgets::SetFill(sandwichSprite, sandwichLeft);
    return true;
}

}  // namespace bw
