#pragma once
// BridgeGameManager: the one owner of the player's state in a bridge scene (balance,
// diamonds, player level, upgrade levels, timed events and boosts, owned shop entries,
// settings) and of the timers that run every frame. Every other component reaches it through
// `instance`.
//
//     BridgeGameManager* game = BridgeGameManager::instance;
//     game->AddCurrency(BigNumber(250));
//     float power = game->GetWorkerPowerValueRed();
//     game->OnSegmentBuilt(worker->Position(), 1.0f, true, 1.0f);
//
// It loads the state at creation, ticks once per frame, saves at pause, quit, scene end and
// after important changes, turns time away into an offline reward and moves between bridges.
// The definition is split by concern: bridge_game_manager.cpp (state, load, save, tick),
// bridge_game_manager_upgrades.cpp (values and modifiers), bridge_game_manager_events.cpp
// (timed offers, bonuses and bought boosts), bridge_game_manager_progress.cpp (payouts,
// level-ups, diamonds, owned entries).

#include <array>
#include <chrono>
#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "construction/worker_types.h"
#include "core/big_number.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/component.h"

namespace bw {

class GameObject;

class BridgeGameManager : public Component {
public:
    // The manager of the running bridge scene, or null.
    static inline BridgeGameManager* instance = nullptr;

    // ---- Set by the scene ----

    std::string bridgeName;                 // suffix of every per-bridge save key
    std::string nextBridgeName;             // shown by the interface
    int nextBridgeSceneIndex = 0;           // loaded by GoToNextBridge
    int maxOfflineHoursCap = 6;             // offline time counts up to this many hours
    float offlineEarnCubesPerSecondMultiplier = 1.0f;
    float interstitialAdTime = 60.0f;       // replaced by the remote value "interad"
    float exitButtonDelayTime = 1.0f;       // reward popups show their close button after this
    float breakTime = 120.0f;               // seconds of work between two lunch breaks
    bool cheatsEnabled = false;             // the debug button, the debug key and console cheats
    GameObject* upgradeParticle = nullptr;  // spawned by the canvas for a bought upgrade
    GameObject* areaDoneParticle = nullptr; // spawned by the canvas for a finished area

    // ---- Kept state (saved ones are written by SaveState unless noted) ----

    BigNumber currency;
    int diamonds = 0;
    BigNumber levelUpCounter;               // every amount ever added
    float levelUpCounterFloat = 0.0f;       // progress toward the next level; 1 offers it
    int playerLevel = 1;
    int adRewardCounter = 0;                // rewarded ads watched toward 10 diamonds, 0..5

    int globalLevelGain = 1;
    int globalLevelSpeed = 1;
    int workerLevelWorkerNumberRed = 0;
    int workerLevelWorkerNumberBlue = 0;
    int workerLevelWorkerNumberYellow = 0;
    int workerLevelPowerRed = 1;
    int workerLevelPowerBlue = 1;
    int workerLevelPowerYellow = 1;
    int workerLevelCriticalRed = 1;
    int workerLevelCriticalBlue = 1;
    int workerLevelCriticalYellow = 1;

    float redTeamRewardTimer = 0.0f;        // seconds toward each team's completion medal
    float blueTeamRewardTimer = 0.0f;
    float yellowTeamRewardTimer = 0.0f;
    float redTeamSpeedMod = 0.0f;           // extra speed fraction of each team
    float blueTeamSpeedMod = 0.0f;
    float yellowTeamSpeedMod = 0.0f;

    float workerSpeedDoubleTimer = 0.0f;    // seconds left of the bought boosts
    float workerSpeedQuadrupleTimer = 0.0f;
    float workerPowerDoubleTimer = 0.0f;
    float workerPowerQuadrupleTimer = 0.0f;

    // Owned shop entries, each written by its own purchase (no-ads and unlimited diamonds
    // also by SaveState).
    bool permanentDoubleCashBonusActive = false;
    bool financeManagerActive = false;
    bool constructionManagerActive = false;
    bool noAds = false;
    bool infiniteDiamonds = false;

    // Settings, written by the settings panel.
    bool musicActive = true;
    bool soundsActive = true;
    bool vibrationActive = true;
    bool analyticsActive = true;            // analytics events leave the game (the event log)

    // Cheats for testers whatever the scene says: the --cheats option, and every debug build.
#ifdef NDEBUG
    static inline bool cheatsForced = false;
#else
    static inline bool cheatsForced = true;
#endif

    bool firstTimeThisLevel = true;         // this bridge not yet entered; written on its own

    float remoteConfigCoinModifier = 1.0f;      // remote "concoin": scales payouts
    float remoteConfigStrengthModifier = 1.0f;  // remote "constr": scales power
    // Remote values refused and logged, by key, with the text refused; logged again only when
    // the text changes.
    std::map<std::string, std::string, std::less<>> rejectedRemoteValues;

    // Team timer lengths of this bridge in minutes: red, blue, yellow.
    std::array<float, 3> currentTeamTimers{0.0f, 0.0f, 0.0f};
    int levelIndex = 0;                     // index of the running scene; tables read at - 1

    bool stateLoaded = false;               // saving does nothing before
    bool isRestarted = false;               // skips the saves at quit and disable
    bool isPaused = false;
    bool onUnpauseFlag = false;             // an offline reward is pending
    int onUnpauseSeconds = 0;
    float passiveIncomeTimer = 0.0f;
    float lastAdTime = 0.0f;
    float lastEventTime = 0.0f;
    float eventDelay = 0.0f;
    bool tapSpeedupActive = false;
    float tapSpeedupTime = 0.0f;

    // Random event offers (button) and bonuses (event), each with its start time.
    bool doubleCashEventButtonActive = false;
    float doubleCashEventButtonTime = 0.0f;
    bool doubleCashEventActive = false;
    float doubleCashEventTime = 0.0f;
    bool doubleSpeedEventButtonActive = false;
    float doubleSpeedEventButtonTime = 0.0f;
    bool doubleSpeedEventActive = false;
    float doubleSpeedEventTime = 0.0f;
    bool doublePowerEventButtonActive = false;
    float doublePowerEventButtonTime = 0.0f;
    bool doublePowerEventActive = false;
    float doublePowerEventTime = 0.0f;
    bool flyingFoodEventButtonActive = false;
    float flyingFoodEventButtonTime = 0.0f;
    // Triple events: read by the multiplier queries; nothing starts them.
    bool tripleSpeedEventActive = false;
    bool triplePowerEventActive = false;

    // The ad-funded double cash.
    bool doubleCashAdButtonActive = false;
    float doubleCashAdButtonTime = 0.0f;
    bool doubleCashAdActive = false;
    float doubleCashAdTime = 0.0f;
    bool doubleCashAdButtonBonusReceived = false;

    // ---- State, load, save, scenes (bridge_game_manager.cpp) ----

    void LoadState();
    // Writes the whole state and flushes; nothing before LoadState finished.
    void SaveState();
    // SaveState without the flush; every flush of the store runs it for the instance.
    void WriteState();
    void AddPassiveIncome();
    // Hands the multiplier to the workers manager, which recomputes every worker's speed.
    void SetupSpeeds(float multiplier);
    // Seconds >= 300 become the pending offline reward, paid by the next tick.
    void UpdateOnUnpause(int seconds);
    // Time away since the last save (the resume handler); public for tests and tools.
    void ComputeTimeAway(std::chrono::system_clock::time_point now);
    // One free red worker on entering every bridge after the first.
    void SpawnRed();
    // Wipes the store, skips the saves at quit and disable, loads scene 1.
    void RestartGame();
    void GoToNextBridge();
    // True when the mouse pointer is over an interface element, or the first touch has just
    // begun over one.
    static bool IsPointerOverUIObject();
    void DebugOnGetMoney(int hours);
    void DebugOnLevelUp();

    // ---- Upgrade values and modifiers (bridge_game_manager_upgrades.cpp) ----

    float GetBuildSpeedMultiplier() const;
    float GetWorkerPowerValue(WorkerColor color) const;
    float GetWorkerPowerValueRed() const { return GetWorkerPowerValue(WorkerColor::RED); }
    float GetWorkerPowerValueBlue() const { return GetWorkerPowerValue(WorkerColor::BLUE); }
    float GetWorkerPowerValueYellow() const { return GetWorkerPowerValue(WorkerColor::YELLOW); }
    // Percent.
    float GetWorkerCriticalValue(WorkerColor color) const;
    float GetWorkerCriticalValueRed() const { return GetWorkerCriticalValue(WorkerColor::RED); }
    float GetWorkerCriticalValueBlue() const { return GetWorkerCriticalValue(WorkerColor::BLUE); }
    float GetWorkerCriticalValueYellow() const { return GetWorkerCriticalValue(WorkerColor::YELLOW); }
    // The speed factor a worker of this colour gets from SetupSpeeds(multiplier), before the
    // build-speed multiplier and the tap factors the worker applies itself.
    float GetWorkerSpeedFactor(WorkerColor color, float multiplier) const;
    float GetTeamSpeedModifier(WorkerColor color) const;
    // Replaces that colour's modifier, recomputes speeds and saves.
    void SetTeamSpeedModifier(WorkerColor color, float value);
    void SetModifiersFromRemoteConfigs();
    // Values nothing in the game reads yet.
    float GetWorkerSpeedMultiplier() const;
    float GetWorkerPowerMultiplier() const;
    float GetWorkerNumberValue(WorkerColor color) const;
    int GetWorkerLevelWorkerNumber(WorkerColor color) const;
    int GetWorkerLevelPower(WorkerColor color) const;
    int GetWorkerLevelCritical(WorkerColor color) const;

    // ---- Timed events and boosts (bridge_game_manager_events.cpp) ----

    void StartEventWithIndex(int index);
    void ActivateEventButtonDoubleCash();
    void ActivateEventButtonDoubleSpeed();
    void ActivateEventButtonDoublePower();
    void ActivateEventButtonFlyingFood();
    void ActivateEventDoubleCash(int additionalMinutes);
    void ActivateEventDoubleSpeed(int additionalMinutes);
    void ActivateEventDoublePower(int additionalMinutes);
    void ActivateEventFlyingFood();
    void ActivateAdButtonDoubleCash();
    void ActivateAdDoubleCash();
    bool ValidToShowCashEventButton() const;
    bool ValidToShowSpeedEventButton() const;
    bool ValidToShowPowerEventButton() const;
    bool ValidToShowFlyingFoodEvent() const;
    bool ValidToShowDoubleCashAd() const;
    void BuySuperWorkerSpeedX2(int diamondCost, int seconds);
    void BuySuperWorkerSpeedX4(int diamondCost, int seconds);
    void BuySuperWorkerPowerX2(int diamondCost, int seconds);
    void BuySuperWorkerPowerX4(int diamondCost, int seconds);
    void BuyTimeWarp(int diamondCost, int seconds);
    // eventDelay = a uniform draw between the data manager's eventDelayMin and eventDelayMax.
    void DrawEventDelay();

    // ---- Progress, level-up and rewards (bridge_game_manager_progress.cpp) ----

    void OnSegmentBuilt(const glm::vec3& workerPosition, float multiplier, bool show, float levelUpMultiplier);
    // The segment payout before the level-up step: money per segment with every multiplier.
    BigNumber SegmentPayout(float multiplier) const;
    // Adds to the balance and to levelUpCounter; saturates at the largest big number.
    void AddCurrency(const BigNumber& amount);
    void OnLevelUp();
    // The level-up reward at the current player level (before the popup's own credit).
    BigNumber LevelUpReward() const;
    void SubtractDiamonds(int amount);
    void ClaimAdCounterReward();
    void GrantDiamonds(int amount);
    void BuyFinanceManager();
    void BuyConstructionManager();
    void BuyPermanentDoubleCashBonus();
    void BuyNoAds();
    float RemainingRedTeamTime() const;
    float RemainingBlueTeamTime() const;
    float RemainingYellowTeamTime() const;
    float RemainingTeamTime(WorkerColor color) const;

    // The unlimited-diamonds count, and the smallest pack that switches it on (exclusive).
    static constexpr int kInfiniteDiamonds = 214748364;
    static constexpr int kInfiniteDiamondsThreshold = 999999;
    static constexpr int kOfflineMinimumSeconds = 300;
    static constexpr const char* kFirstBridgeName = "Park Bridge";
    static constexpr const char* kSecondTutorialBridgeName = "M_Bridge";

    // ---- Lifecycle ----

    const char* TypeName() const override { return "BridgeGameManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Tick();
    bool PayPendingOfflineReward();
    void RunInterstitialTimer();
    void RunEventScheduler();
    void ExpireTimedEvents();
    void RunTapSpeedup();
    void RunTeamTimers();
    void RunBoostTimers();
    void RunDebugKey();
    bool AnyBlockingPanelShown() const;
    bool IsTutorialBridge() const;
    void RegisterDebugActions();
    void RemoveDebugActions();
    void LevelUpWithoutCheck();
    void RefreshDiamondDisplays() const;
    float& TeamRewardTimer(WorkerColor color);
    // levelIndex - 1, the entry of this bridge in a per-bridge table.
    int BridgeIndex() const { return levelIndex - 1; }

    int remoteConfigListener = -1;
    int snapshotWriter = -1;
    bool debugActionsAdded = false;
    // WriteState's per-bridge keys (key + bridgeName), built again when the name changes.
    std::array<std::string, 17> stateKeys;
    std::string stateKeysBridge;
    bool stateKeysBuilt = false;
    std::array<BridgeSaveLoadManager::SavedSlot, 35> stateSlots{};
    BridgeSaveLoadManager::SavedBigNumberSlots currencySlots{};
    BridgeSaveLoadManager::SavedBigNumberSlots levelUpCounterSlots{};
};

}  // namespace bw
