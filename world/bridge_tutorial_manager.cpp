#include "world/bridge_tutorial_manager.h"

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "game/bridge_game_manager.h"

namespace bw {

void BridgeTutorialManager::Awake() {
    instance = this;
    using Store = BridgeSaveLoadManager;
    isTutorialDone = Store::LoadBool(Store::TUTORIAL_DONE, false);
    stateIndex = Store::LoadInt(Store::TUTORIAL_STATE_INDEX, 0);
    isFirstRowDone = Store::LoadBool(Store::TUTORIAL_FIRST_ROW, false);
    isFirstGirderDone = Store::LoadBool(Store::TUTORIAL_FIRST_GIRDER, false);
    followRedWorker = Store::LoadBool(Store::TUTORIAL_CAM_FOLLOW, false);
    isRedWorkerBought = Store::LoadBool(Store::TUTORIAL_RED_WORKER, false);
    isBlueWorkerBought = Store::LoadBool(Store::TUTORIAL_BLUE_WORKER, false);
    isYellowWorkerBought = Store::LoadBool(Store::TUTORIAL_YELLOW_WORKER, false);
}

void BridgeTutorialManager::Update() {
    if (isTutorialDone || isFirstRowDone) {
        return;
    }
    const BridgeGameManager* game = BridgeGameManager::instance;
    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!game || !segments ||
        (game->bridgeName != BridgeGameManager::kFirstBridgeName &&
         game->bridgeName != BridgeGameManager::kSecondTutorialBridgeName)) {
        return;
    }
    // Marks isFirstRowDone (and saves it) once row 9 is finished in girders and concrete.
    segments->CheckIfRowIsDoneForAsphalt(9);
}

void BridgeTutorialManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace bw
