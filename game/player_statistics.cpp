/*
 * Gathers the player's lifetime figures by watching the game: each frame Update compares the
 * balance, diamonds, ad rewards and finished segments with the values last seen and adds the rises
 * to the totals (for diamonds, the falls). Awake loads the totals and registers a writer that
 * saves them with the store; Start records the opening balance so that loaded money is not counted
 * as earned. Time also runs per bridge, known by name, until that bridge is done. Once the game is
 * restarting, counting and saving both stop.
 */
#include "game/player_statistics.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/time.h"
#include "engine/platform/preference_store.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// These strings are the saved format: under a changed name, Load would no longer find the old
// figure.
constexpr const char* STATS_PLAY_SECONDS = "STATS_PLAY_SECONDS";
constexpr const char* STATS_FINISHED_BRIDGES = "STATS_FINISHED_BRIDGES";  // names, '|' between
constexpr const char* STATS_BRIDGE_SECONDS = "STATS_BRIDGE_SECONDS";      // per bridge
// Indexed like segmentsBuilt and the counts in CountSegments: 0 red, 1 blue, 2 yellow.
constexpr std::array<const char*, 3> STATS_SEGMENTS = {"STATS_SEGMENTS_RED", "STATS_SEGMENTS_BLUE",
                                                       "STATS_SEGMENTS_YELLOW"};
constexpr const char* STATS_TOTAL_EARNED = "STATS_TOTAL_EARNED";
constexpr const char* STATS_BIGGEST_PAYOUT = "STATS_BIGGEST_PAYOUT";
constexpr const char* STATS_OFFERS_TAKEN = "STATS_OFFERS_TAKEN";
constexpr const char* STATS_ADS_WATCHED = "STATS_ADS_WATCHED";
constexpr const char* STATS_DIAMONDS_SPENT = "STATS_DIAMONDS_SPENT";

// The price of an offer bought with diamonds on the boost screen or the gift box.
constexpr int kOfferDiamondCost = 10;
constexpr float kBaselineSeconds = 1.0f;

// Seconds are kept as text: a float entry would round a long play time.
void SaveSeconds(std::string_view key, double seconds) {
    fmt::memory_buffer text;  // on the stack for any double
    fmt::format_to(std::back_inserter(text), "{:.3f}", seconds);
    Keys::SaveString(key, std::string_view(text.data(), text.size()));
}

double LoadSeconds(std::string_view key) {
    const std::string text = Keys::LoadString(key, "0");
    const double seconds = std::strtod(text.c_str(), nullptr);
    // Damaged text loads as 0: strtod gives 0 for what it cannot read, and a negative, infinite or
    // NaN value, or one of 1e12 and more, fails this test.
    return seconds > 0.0 && seconds < 1.0e12 ? seconds : 0.0;
}

bool IsOfferReward(AdType type) {
    return type == AdType::EventCash || type == AdType::EventPower || type == AdType::EventSpeed ||
           type == AdType::FlyingCash || type == AdType::AdCash;
}

bool OfferScreenShown() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas && (CanvasWidgets::IsShown(canvas->boostScreen) || CanvasWidgets::IsShown(canvas->giftboxActivationPanel));
}

// Done segments of a layer's grid.
int DoneSegments(const SegmentType& layer) {
    int done = 0;
    for (const std::vector<SegmentData>& row : layer.segments) {
        for (const SegmentData& segment : row) done += segment.segmentDone ? 1 : 0;
    }
    return done;
}

// The game's restart wipes the store; nothing may write the old figures back.
bool Restarting() { return BridgeGameManager::instance && BridgeGameManager::instance->isRestarted; }

}  // namespace

double PlayerStatistics::BridgeSeconds(const std::string& name) const {
    // The running counter comes first, since the store can lag behind it; a name found nowhere
    // gives 0.
    if (name == bridgeName) return bridgeSeconds;
    for (const FinishedBridge& bridge : finishedBridges) {
        if (bridge.name == name) return bridge.seconds;
    }
    return LoadSeconds(Keys::BridgeKey(STATS_BRIDGE_SECONDS, name));
}

const std::string& PlayerStatistics::SecondsKey(const std::string& name) const {
    for (const auto& [keyedName, key] : secondsKeys) {
        if (keyedName == name) return key;
    }
    return secondsKeys.emplace_back(name, Keys::BridgeKey(STATS_BRIDGE_SECONDS, name)).second;
}

// Runs with every flush of the store (once per asphalt row among them): the per-bridge keys
// are built once per bridge, the list of names in a kept buffer.
void PlayerStatistics::Save() const {
    SaveSeconds(STATS_PLAY_SECONDS, playSeconds);
    savedNames.clear();
    for (const FinishedBridge& bridge : finishedBridges) {
        // Puts '|' between names only, as in "A|B"; Load splits on it, so a name must not contain
        // one.
        if (!savedNames.empty()) savedNames += '|';
        savedNames += bridge.name;
        SaveSeconds(SecondsKey(bridge.name), bridge.seconds);
    }
    Keys::SaveString(STATS_FINISHED_BRIDGES, savedNames);
    // A finished bridge was written from the list above; the current one needs its own write only
    // while unfinished.
    if (!bridgeName.empty() && !bridgeDone) SaveSeconds(SecondsKey(bridgeName), bridgeSeconds);
    // The counters and amounts go to the store when they differ from what this wrote last,
    // while the store is the same one and lost no entry since (a reload or restart writes all).
    const uint64_t entries = PreferenceStore::Current().EntriesGeneration();
    const bool held = written.has_value() && written->entries == entries;
    // held stays false for the rest of this call, so every figure is written, even a 0 that equals
    // the fresh record.
    if (!held) written = Written{};
    Written& last = *written;
    for (size_t team = 0; team < segmentsBuilt.size(); ++team) {
        if (!held || last.segmentsBuilt[team] != segmentsBuilt[team]) Keys::SaveInt(STATS_SEGMENTS[team], segmentsBuilt[team]);
    }
    if (!held || !(last.totalEarned == totalEarned)) Keys::SaveBigNumber(STATS_TOTAL_EARNED, totalEarned, totalEarnedSlots);
    if (!held || !(last.biggestPayout == biggestPayout)) Keys::SaveBigNumber(STATS_BIGGEST_PAYOUT, biggestPayout, biggestPayoutSlots);
    if (!held || last.offersTaken != offersTaken) Keys::SaveInt(STATS_OFFERS_TAKEN, offersTaken);
    if (!held || last.adsWatched != adsWatched) Keys::SaveInt(STATS_ADS_WATCHED, adsWatched);
    if (!held || last.diamondsSpent != diamondsSpent) Keys::SaveInt(STATS_DIAMONDS_SPENT, diamondsSpent);
    last = {entries, segmentsBuilt, totalEarned, biggestPayout, offersTaken, adsWatched, diamondsSpent};
}

void PlayerStatistics::Load() {
    // Forgets what was last written, so the next Save writes all counters.
    written.reset();
    playSeconds = LoadSeconds(STATS_PLAY_SECONDS);
    finishedBridges.clear();
    std::stringstream names(Keys::LoadString(STATS_FINISHED_BRIDGES, ""));
    for (std::string name; std::getline(names, name, '|');) {
        if (!name.empty()) finishedBridges.push_back({name, LoadSeconds(Keys::BridgeKey(STATS_BRIDGE_SECONDS, name))});
    }
    for (size_t team = 0; team < segmentsBuilt.size(); ++team) {
        segmentsBuilt[team] = std::max(0, Keys::LoadInt(STATS_SEGMENTS[team], 0));
    }
    totalEarned = Keys::LoadBigNumber(STATS_TOTAL_EARNED, BigNumber());
    biggestPayout = Keys::LoadBigNumber(STATS_BIGGEST_PAYOUT, BigNumber());
    offersTaken = std::max(0, Keys::LoadInt(STATS_OFFERS_TAKEN, 0));
    adsWatched = std::max(0, Keys::LoadInt(STATS_ADS_WATCHED, 0));
    diamondsSpent = std::max(0, Keys::LoadInt(STATS_DIAMONDS_SPENT, 0));
}

void PlayerStatistics::Awake() {
    instance = this;
    Load();
    // Registered after Load, or a flush could write empty figures over the saved ones. The
    // callback holds this object, so OnDestroy has to remove it.
    snapshotWriter = Keys::AddSnapshotWriter([this] {
        if (!Restarting()) Save();
    });
}

// The balance as the game loaded it, before the first frame pays anything (the money earned
// while away comes with the first tick and counts as earned).
void PlayerStatistics::Start() {
    if (const BridgeGameManager* game = BridgeGameManager::instance) TakeBaseline(*game);
}

void PlayerStatistics::TakeBaseline(const BridgeGameManager& game) {
    started = true;
    lastBalance = game.currency;
    lastDiamonds = game.diamonds;
    lastRewards = AdManager::instance ? AdManager::instance->rewardsDispatched : 0;
}

void PlayerStatistics::OnDestroy() {
    if (snapshotWriter >= 0) Keys::RemoveSnapshotWriter(snapshotWriter);
    snapshotWriter = -1;
    // The writer is gone by now, so the last figures are saved here directly.
    if (!Restarting()) Save();
    if (instance == this) instance = nullptr;
}

void PlayerStatistics::Update() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || Restarting()) return;
    if (game->bridgeName != bridgeName) {
        // Saves the time of the bridge being left before bridgeSeconds is overwritten.
        if (!bridgeName.empty() && !bridgeDone) SaveSeconds(Keys::BridgeKey(STATS_BRIDGE_SECONDS, bridgeName), bridgeSeconds);
        bridgeName = game->bridgeName;
        bridgeSeconds = LoadSeconds(Keys::BridgeKey(STATS_BRIDGE_SECONDS, bridgeName));
        // A bridge finished earlier stays done, so its time no longer grows and it is not listed
        // twice.
        bridgeDone = std::any_of(finishedBridges.begin(), finishedBridges.end(),
                                 [this](const FinishedBridge& bridge) { return bridge.name == bridgeName; });
    }
    playSeconds += Time::deltaTime;
    // Added before CountBridgeDone runs, so the finishing frame is part of the stored time.
    if (!bridgeDone) bridgeSeconds += Time::deltaTime;

    CountMoney(*game);
    CountSegments();
    CountBridgeDone(*game);
}

void PlayerStatistics::CountMoney(const BridgeGameManager& game) {
    const int rewards = AdManager::instance ? AdManager::instance->rewardsDispatched : 0;
    if (!started) {
        TakeBaseline(game);
        return;
    }
    // Counts the net rise since the last frame: from 100 to 130 is a payout of 30, and several
    // payouts in one frame count as one. A fall only moves lastBalance, so the next rise is
    // measured from there.
    if (lastBalance < game.currency) {
        const BigNumber payout = game.currency - lastBalance;
        totalEarned = totalEarned + payout;
        if (biggestPayout < payout) biggestPayout = payout;
    }
    lastBalance = game.currency;

    if (game.diamonds < lastDiamonds) {
        const int spent = lastDiamonds - game.diamonds;
        diamondsSpent += spent;
        // A fall of exactly 10 while an offer screen is up counts as an offer; the same 10 spent
        // elsewhere counts only as spent.
        if (spent == kOfferDiamondCost && OfferScreenShown()) ++offersTaken;
    }
    lastDiamonds = game.diamonds;

    if (rewards > lastRewards) {
        adsWatched += rewards - lastRewards;
        // Adds at most one offer per frame, judged by the ad manager's current type, though
        // adsWatched takes the whole rise.
        if (AdManager::instance && IsOfferReward(AdManager::instance->adType)) ++offersTaken;
    }
    lastRewards = rewards;
}

void PlayerStatistics::CountSegments() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments) return;
    if (segments != countedBridge) {
        // A new bridge scene: its loaded progress was built before, not now.
        countedBridge = segments;
        sceneSeconds = 0.0f;
    }
    // The saved progress comes back in the scene's first frames: that is the baseline.
    sceneSeconds += Time::deltaTime;
    // A count of -1 means no baseline, so during this first second the counts below are stored
    // without being added. With 40 restored red segments the count goes from -1 to 40 and adds
    // nothing; a later 42 adds 2. The -1 for asphalt also keeps the early return from being taken.
    if (sceneSeconds < kBaselineSeconds) {
        lastSegmentChanges = 0;
        lastLayerCounts = {-1, -1, -1};
    }
    const int asphaltRows = static_cast<int>(segments->asphaltSize);
    if (segments->segmentChanges == lastSegmentChanges && asphaltRows == lastLayerCounts[2]) return;
    lastSegmentChanges = segments->segmentChanges;
    std::array<int, 3> counts{};
    for (size_t layer = 0; layer < 2 && layer < segments->segmentTypes.size(); ++layer) {
        counts[layer] = DoneSegments(segments->segmentTypes[layer]);
    }
    counts[2] = asphaltRows;
    for (size_t team = 0; team < counts.size(); ++team) {
        // A lower count adds nothing but is still taken over: after 42, a 40 adds 0 and a
        // following 41 adds 1.
        if (lastLayerCounts[team] >= 0 && counts[team] > lastLayerCounts[team]) {
            segmentsBuilt[team] += counts[team] - lastLayerCounts[team];
        }
        lastLayerCounts[team] = counts[team];
    }
}

void PlayerStatistics::CountBridgeDone(const BridgeGameManager& game) {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // An unnamed bridge is left out, as Load drops empty names anyway.
    if (bridgeDone || !segments || !segments->isBridgeDone || game.bridgeName.empty()) return;
    bridgeDone = true;
    // Held in memory until the next Save writes the list and this time.
    finishedBridges.push_back({game.bridgeName, bridgeSeconds});
}

}  // namespace bw
