#pragma once
// PlayerStatistics: the player's own numbers, counted as the game runs and saved with the rest
// of the game: time played, the bridges finished and the time each took, the segments each team
// built, the money earned and the biggest single payout, the offers taken, the rewarded ads
// watched and the diamonds spent. The statistics screen shows them.
//
// It watches the game rather than being called by it: every frame it compares the balance,
// the diamonds, the ad manager's reward count and the segment manager's layers with what it saw
// last frame. A payout is one frame's rise of the balance; offers are the offer ads' rewards
// and the ten diamonds paid on a boost screen or gift box.
//
//     const PlayerStatistics* stats = PlayerStatistics::instance;
//     stats->playSeconds;  stats->BridgeSeconds("Park Bridge");

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/big_number.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/component.h"

namespace bw {

class BridgeGameManager;

class PlayerStatistics : public Component {
public:
    struct FinishedBridge {
        std::string name;
        double seconds = 0.0;  // time played on it until it was done
    };

    // ---- kept (loaded from the store, written with every flush) ----
    double playSeconds = 0.0;                   // on bridge scenes, over every session
    std::vector<FinishedBridge> finishedBridges;  // in the order they were done
    std::array<int, 3> segmentsBuilt{};         // by WorkerColor: girders, concrete, asphalt rows
    BigNumber totalEarned;
    BigNumber biggestPayout;
    int offersTaken = 0;
    int adsWatched = 0;
    int diamondsSpent = 0;

    static inline PlayerStatistics* instance = nullptr;

    // ---- called by other components ----
    // Time played on a bridge so far (finished or not).
    double BridgeSeconds(const std::string& bridgeName) const;
    // Writes every figure to the store's memory image (the store's flush does this too).
    void Save() const;
    // Rereads every figure from the store.
    void Load();

    // ---- lifecycle ----
    const char* TypeName() const override { return "PlayerStatistics"; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TakeBaseline(const BridgeGameManager& game);
    void CountMoney(const BridgeGameManager& game);
    void CountSegments();
    void CountBridgeDone(const BridgeGameManager& game);

    // STATS_BRIDGE_SECONDS + name, built once per bridge name.
    const std::string& SecondsKey(const std::string& name) const;

    int snapshotWriter = -1;
    mutable std::vector<std::pair<std::string, std::string>> secondsKeys;  // name, key
    mutable std::string savedNames;
    // What Save wrote last, and the store's EntriesGeneration then.
    struct Written {
        uint64_t entries = 0;
        std::array<int, 3> segmentsBuilt{};
        BigNumber totalEarned;
        BigNumber biggestPayout;
        int offersTaken = 0;
        int adsWatched = 0;
        int diamondsSpent = 0;
    };
    mutable std::optional<Written> written;
    // Where the store holds each group of the two amounts: a payout rewrites only the groups it changed.
    mutable BridgeSaveLoadManager::SavedBigNumberSlots totalEarnedSlots{};
    mutable BridgeSaveLoadManager::SavedBigNumberSlots biggestPayoutSlots{};  // STATS_FINISHED_BRIDGES' text, its buffer kept
    bool started = false;          // the values as loaded are the baseline
    BigNumber lastBalance;
    int lastDiamonds = 0;
    int lastRewards = 0;
    std::array<int, 3> lastLayerCounts{};
    uint64_t lastSegmentChanges = 0;
    const void* countedBridge = nullptr;  // the segment manager the layer counts belong to
    float sceneSeconds = 0.0f;            // since countedBridge appeared
    std::string bridgeName;
    double bridgeSeconds = 0.0;    // of the running bridge
    bool bridgeDone = false;
};

}  // namespace bw
