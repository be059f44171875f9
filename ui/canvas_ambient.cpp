// BridgeCanvasMain: what the canvas adds around the game: room for the ad banner at the bottom
// of the screen, and the sleep texts over idle workers.

#include <glm/vec3.hpp>

#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "services/ad_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/sleep_text.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

// How far above a worker's feet its sleep text starts, in world units.
constexpr float kSleepTextHeight = 1.6f;

}  // namespace

// The banner covers the bottom of the screen while it shows: what sits there moves up by its
// height, and back down when it goes.
void BridgeCanvasMain::MoveClearOfBanner() {
    if (bannerAvoidingPositions.size() != bannerAvoidingElements.size()) {
        bannerAvoidingPositions.clear();
        for (const GameObject* element : bannerAvoidingElements) {
            bannerAvoidingPositions.push_back(Widgets::AnchoredPosition(element));
        }
        bannerInset = 0.0f;
    }
    const AdManager* ads = AdManager::instance;
    const float inset = ads ? ads->BannerHeight() : 0.0f;
    if (inset == bannerInset) {
        return;
    }
    bannerInset = inset;
    for (size_t i = 0; i < bannerAvoidingElements.size(); ++i) {
        Widgets::SetAnchoredPosition(bannerAvoidingElements[i], bannerAvoidingPositions[i] + glm::vec2(0.0f, inset));
    }
}

// One sleep text every sleepTextInterval seconds over the next idle worker, in turn; only for
// the picture, so headless runs make none.
void BridgeCanvasMain::SpawnSleepTexts() {
    const BridgeWorkersManager* manager = BridgeWorkersManager::instance;
    if (!sleepTextTemplate || !manager || !Engine::Presents()) {
        return;
    }
    sleepTextTimer += Time::deltaTime;
    if (sleepTextTimer < sleepTextInterval) {
        return;
    }
    sleepTextTimer = 0.0f;
    const size_t count = manager->workers.size();
    for (size_t step = 0; step < count; ++step) {
        const BridgeWorkersController* worker = manager->workers[(sleepTextCount + step) % count];
        if (!worker || !worker->gameObject()->activeInHierarchy() || worker->workerState != WorkerState::Idle) {
            continue;
        }
        GameObject* text = Instantiate(*sleepTextTemplate, sleepTextParent ? sleepTextParent : gameObject());
        if (SleepText* sleep = text->GetComponent<SleepText>()) {
            sleep->worldPosition = worker->gameObject()->Position() + glm::vec3(0.0f, kSleepTextHeight, 0.0f);
        }
        text->SetActive(true);
        ++sleepTextCount;
        return;
    }
}

}  // namespace bw
