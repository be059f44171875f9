#include "construction/bridge_workers_manager.h"

#include "game/bridge_game_manager.h"

namespace bw {

namespace {

size_t TeamIndex(WorkerColor color) {
    switch (color) {
        case WorkerColor::BLUE: return 1;
        case WorkerColor::YELLOW: return 2;
        default: return 0;
    }
}

constexpr std::array<WorkerColor, 3> kTeams = {WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW};

}  // namespace

void BridgeWorkersManager::Awake() {
    instance = this;
}

void BridgeWorkersManager::Start() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    workerCounts = {game->workerLevelWorkerNumberRed, game->workerLevelWorkerNumberBlue,
                    game->workerLevelWorkerNumberYellow};
}

void BridgeWorkersManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void BridgeWorkersManager::SetupSpeeds(float multiplier) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    for (WorkerColor team : kTeams) {
        teamSpeedFactors[TeamIndex(team)] = game ? game->GetWorkerSpeedFactor(team, multiplier) : multiplier;
    }
}

void BridgeWorkersManager::AddNewDigger(WorkerColor color) {
    ++workerCounts[TeamIndex(color)];
}

int BridgeWorkersManager::WorkerCount(WorkerColor color) const {
    return workerCounts[TeamIndex(color)];
}

float BridgeWorkersManager::TeamSpeedFactor(WorkerColor color) const {
    return teamSpeedFactors[TeamIndex(color)];
}

}  // namespace bw
