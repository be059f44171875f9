// BridgeGameManager: the state, its load and save orders, the per-frame tick, time away and
// the offline reward, pause / resume / quit, restart and the bridge change.

#include "game/bridge_game_manager.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/debug/debug_console.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "game/bridge_data_manager.h"
#include "services/ad_manager.h"
#include "services/adapters/remote_config.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// The debug-console action this manager adds while it is the instance (the scene's
// ConsoleExtraHotkeys adds the others).
constexpr const char* kDebugMoneyAction = "Get money (1 h)";

// A null panel counts as hidden, so a canvas without one of the panels neither blocks taps nor
// holds the team timers.
bool IsShown(const GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

}  // namespace

void BridgeGameManager::Reflect(FieldVisitor& v) {
    v.Field("bridgeName", bridgeName);
    v.Field("nextBridgeName", nextBridgeName);
    v.Field("nextBridgeSceneIndex", nextBridgeSceneIndex);
    v.Field("maxOfflineHoursCap", maxOfflineHoursCap);
    v.Field("offlineEarnCubesPerSecondMultiplier", offlineEarnCubesPerSecondMultiplier);
    v.Field("interstitialAdTime", interstitialAdTime);
    v.Field("exitButtonDelayTime", exitButtonDelayTime);
    v.Field("breakTime", breakTime);
    v.Field("cheatsEnabled", cheatsEnabled);
    v.Field("upgradeParticle", upgradeParticle);
    v.Field("areaDoneParticle", areaDoneParticle);
}

// ---- Lifecycle ----

void BridgeGameManager::Awake() {
    // Only a manager on an active object takes the instance slot. The snapshot writer and the
    // debug actions compare against it later, so a manager that did not get it writes no snapshots
    // and adds no console action.
    if (gameObject()->activeInHierarchy()) {
        instance = this;
    }
    // These resets come before LoadState and the cold start check. With stateLoaded false,
    // SaveState and WriteState do nothing until the stored values have been read.
    onUnpauseFlag = false;
    isPaused = false;
    stateLoaded = false;
    isRestarted = false;
    onUnpauseSeconds = 0;
    // The first random event counts its delay from here, not from time zero.
    lastEventTime = Time::time;
    // The data tables start at bridge 0 while this index starts at scene 1, so scene 3 reads the
    // table entries of bridge 2.
    levelIndex = SceneManager::ActiveSceneIndex();
    // The forced flag can only switch cheats on; it never clears what the scene has set.
    cheatsEnabled = cheatsEnabled || cheatsForced;
    LoadState();
    // A cold start reports a resume too: the time away counts from the last save, read here
    // before anything of this session saves again.
    if (PlatformServices::TakeColdStartResume()) {
        // This has to follow the resets above: it may set onUnpauseFlag and onUnpauseSeconds,
        // which a later reset would wipe together with the pending reward.
        ComputeTimeAway(PlatformServices::Now());
    }
    // Every flush of the store, periodic or asked for, carries the whole state with it, so a
    // crash never keeps the segments of a session without the money and levels that bought them.
    snapshotWriter = Keys::AddSnapshotWriter([this] {
        // WriteState is used here and not SaveState, because SaveState flushes and a flush runs
        // this writer again. The restart check keeps the old state out of a store that has just
        // been wiped.
        if (instance == this && !isRestarted) {
            WriteState();
        }
    });
}

void BridgeGameManager::Start() {
    Analytics::LevelStart();
    // The call is scheduled on every start; SpawnRed itself decides whether this bridge still gets
    // its first red worker.
    Invoke("SpawnRed", 0.2f, [this] { SpawnRed(); });
    DrawEventDelay();
    (void)Keys::LoadString(Keys::WHEEL_SPINS_TIME, "");

    // The team limits are copied once, in minutes; RunTeamTimers converts them to seconds. Without
    // a data manager the array keeps the values it already had.
    if (const BridgeDataManager* data = BridgeDataManager::instance) {
        currentTeamTimers = data->GetTeamTimers(BridgeIndex());
    }
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateManagerIcons(financeManagerActive, constructionManagerActive);
    }
    // The first interstitial is due a full interstitialAdTime after this point.
    lastAdTime = Time::time;

    RemoteConfig& remote = RemoteConfig::Current();
    // Values that are already there are applied at once, and the listener below covers those that
    // arrive or change later. The listener captures this manager, so its id is kept for removal in
    // OnDestroy.
    if (remote.IsReady()) {
        SetModifiersFromRemoteConfigs();
    }
    remoteConfigListener = remote.AddChangeListener([this] { SetModifiersFromRemoteConfigs(); });
    RegisterDebugActions();
}

void BridgeGameManager::Update() { Tick(); }

// The save on pause also renews the stored timestamp, and the resume measures the time away from
// it. The resume only marks a reward as pending; the next Tick works it out.
void BridgeGameManager::OnApplicationPause(bool paused) {
    if (paused) {
        isPaused = true;
        SaveState();
        return;
    }
    isPaused = false;
    ComputeTimeAway(PlatformServices::Now());
}

void BridgeGameManager::OnApplicationQuit() {
    // A restart leaves the wiped store empty: not even the first-time flag goes back.
    if (isRestarted) {
        return;
    }
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    // Without a tutorial manager the tutorial counts as not running, which stores false below.
    const bool tutorialRunning = tutorial != nullptr && !tutorial->isTutorialDone;
    // True is stored only when a tutorial bridge is left in mid-tutorial. WriteState does not
    // carry this flag, so it is set here, ahead of the flush inside SaveState.
    Keys::SaveBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, bridgeName), IsTutorialBridge() && tutorialRunning);
    SaveState();
}

void BridgeGameManager::OnDisable() {
    if (!isRestarted) {
        SaveState();
    }
}

void BridgeGameManager::OnDestroy() {
    // A negative id means nothing is registered. Both callbacks capture this manager, so they must
    // be gone before it is; resetting the ids makes a repeated call do nothing.
    if (snapshotWriter >= 0) {
        Keys::RemoveSnapshotWriter(snapshotWriter);
        snapshotWriter = -1;
    }
    if (remoteConfigListener >= 0) {
        RemoteConfig::Current().RemoveChangeListener(remoteConfigListener);
        remoteConfigListener = -1;
    }
    // If another manager has already taken the slot, its pointer and the console action are left
    // alone.
    if (instance == this) {
        RemoveDebugActions();
        instance = nullptr;
    }
}

// ---- Load and save ----

void BridgeGameManager::LoadState() {
    // Keys built with this helper hold progress per bridge. Keys used bare, such as currency,
    // diamonds and the boost timers, are shared by all bridges.
    const auto bridgeKey = [this](const char* key) { return Keys::BridgeKey(key, bridgeName); };

    // On a bridge with nothing stored, the worker-number levels start at 0, while power, critical,
    // gain and speed start at 1.
    workerLevelWorkerNumberRed = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_RED), 0);
    workerLevelWorkerNumberBlue = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_BLUE), 0);
    workerLevelWorkerNumberYellow = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_YELLOW), 0);
    workerLevelPowerRed = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_POWER_RED), 1);
    workerLevelPowerBlue = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_POWER_BLUE), 1);
    workerLevelPowerYellow = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_POWER_YELLOW), 1);
    workerLevelCriticalRed = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_RED), 1);
    workerLevelCriticalBlue = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_BLUE), 1);
    workerLevelCriticalYellow = Keys::LoadInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_YELLOW), 1);
    globalLevelGain = Keys::LoadInt(bridgeKey(Keys::GLOBAL_LEVEL_GAIN), 1);
    globalLevelSpeed = Keys::LoadInt(bridgeKey(Keys::GLOBAL_LEVEL_SPEED), 1);

    // These four settings are read here but are not part of WriteState, so a change has to be
    // stored where it is made. The same holds for the double cash purchase and the two manager
    // flags below.
    musicActive = Keys::LoadBool(Keys::SETTINGS_MUSIC, true);
    soundsActive = Keys::LoadBool(Keys::SETTINGS_SOUND, true);
    vibrationActive = Keys::LoadBool(Keys::SETTINGS_VIBRATION, true);
    analyticsActive = Keys::LoadBool(Keys::SETTINGS_ANALYTICS, true);

    currency = Keys::LoadBigNumber(Keys::CURRENCY, Keys::DefaultCurrency());
    levelUpCounter = Keys::LoadBigNumber(Keys::LEVEL_UP_COUNTER, BigNumber());
    levelUpCounterFloat = Keys::LoadFloat(Keys::LEVEL_UP_COUNTER_FLOAT, 0.0f);
    playerLevel = Keys::LoadInt(Keys::PLAYER_LEVEL, 1);
    diamonds = Keys::LoadInt(Keys::DIAMONDS, 0);
    adRewardCounter = Keys::LoadInt(Keys::AD_REWARD_COUNTER, 0);
    // A bridge without a stored flag counts as visited for the first time, which is what lets
    // SpawnRed give its worker.
    firstTimeThisLevel = Keys::LoadBool(bridgeKey(Keys::FIRST_TIME_THIS_LEVEL), true);
    noAds = Keys::LoadBool(Keys::NO_ADS, false);
    permanentDoubleCashBonusActive = Keys::LoadBool(Keys::SHOP_DOUBLE_CASH, false);
    infiniteDiamonds = Keys::LoadBool(Keys::INFINITE_DIAMONDS, false);

    redTeamRewardTimer = Keys::LoadFloat(bridgeKey(Keys::RED_TEAM_REWARD_TIMER), 0.0f);
    blueTeamRewardTimer = Keys::LoadFloat(bridgeKey(Keys::BLUE_TEAM_REWARD_TIMER), 0.0f);
    yellowTeamRewardTimer = Keys::LoadFloat(bridgeKey(Keys::YELLOW_TEAM_REWARD_TIMER), 0.0f);
    redTeamSpeedMod = Keys::LoadFloat(bridgeKey(Keys::RED_TEAM_SPEED_MOD), 0.0f);
    blueTeamSpeedMod = Keys::LoadFloat(bridgeKey(Keys::BLUE_TEAM_SPEED_MOD), 0.0f);
    yellowTeamSpeedMod = Keys::LoadFloat(bridgeKey(Keys::YELLOW_TEAM_SPEED_MOD), 0.0f);

    financeManagerActive = Keys::LoadBool(Keys::FINANCE_MANAGER_ACTIVE, false);
    constructionManagerActive = Keys::LoadBool(Keys::CONSTRUCTION_MANAGER_ACTIVE, false);

    workerSpeedDoubleTimer = Keys::LoadFloat(Keys::REMAINING_IAP_DOUBLE_SPEED_TIME, 0.0f);
    workerSpeedQuadrupleTimer = Keys::LoadFloat(Keys::REMAINING_IAP_QUADRUPLE_SPEED_TIME, 0.0f);
    workerPowerDoubleTimer = Keys::LoadFloat(Keys::REMAINING_IAP_DOUBLE_POWER_TIME, 0.0f);
    workerPowerQuadrupleTimer = Keys::LoadFloat(Keys::REMAINING_IAP_QUADRUPLE_POWER_TIME, 0.0f);

    // Set last, because it opens the gate for saving: an earlier write could replace stored
    // progress with half-loaded values.
    stateLoaded = true;
}

// Saving before the load has finished would overwrite real progress with member defaults, so such
// a call is ignored.
void BridgeGameManager::SaveState() {
    if (!stateLoaded) {
        return;
    }
    WriteState();
    Keys::Flush();
}

// Puts the state into the store without flushing, so it can run from inside a flush. It repeats
// the stateLoaded check because the snapshot writer calls it directly.
void BridgeGameManager::WriteState() {
    if (!stateLoaded) {
        return;
    }
    // Every flush runs this (once per asphalt row among them): the per-bridge keys are kept.
    static constexpr std::array<const char*, 17> kBridgeStateKeys = {
        Keys::GLOBAL_LEVEL_GAIN,
        Keys::GLOBAL_LEVEL_SPEED,
        Keys::WORKER_LEVEL_WORKERNUMBER_RED,
        Keys::WORKER_LEVEL_WORKERNUMBER_BLUE,
        Keys::WORKER_LEVEL_WORKERNUMBER_YELLOW,
        Keys::WORKER_LEVEL_POWER_RED,
        Keys::WORKER_LEVEL_POWER_BLUE,
        Keys::WORKER_LEVEL_POWER_YELLOW,
        Keys::WORKER_LEVEL_CRITICAL_RED,
        Keys::WORKER_LEVEL_CRITICAL_BLUE,
        Keys::WORKER_LEVEL_CRITICAL_YELLOW,
        Keys::RED_TEAM_REWARD_TIMER,
        Keys::BLUE_TEAM_REWARD_TIMER,
        Keys::YELLOW_TEAM_REWARD_TIMER,
        Keys::RED_TEAM_SPEED_MOD,
        Keys::BLUE_TEAM_SPEED_MOD,
        Keys::YELLOW_TEAM_SPEED_MOD};
    // The full key texts are built on the first write and again only when bridgeName changes;
    // other writes reuse them.
    if (!stateKeysBuilt || stateKeysBridge != bridgeName) {
        for (size_t index = 0; index < kBridgeStateKeys.size(); ++index) {
            stateKeys[index] = Keys::BridgeKey(kBridgeStateKeys[index], bridgeName);
        }
        stateKeysBridge = bridgeName;
        stateKeysBuilt = true;
        // The slots point at the other bridge's entries.
        stateSlots = {};
    }
    size_t nextKey = 0;  // the keys come in the order of kBridgeStateKeys
    const auto bridgeKey = [this, &nextKey](const char* key) -> const std::string& {
        // This compares pointers, not text, which works because the table and the calls name the
        // same constants. Where asserts are compiled out, a call out of order would store a value
        // under another field's key, so a new per-bridge field needs its table entry and its call
        // in the same position.
        assert(kBridgeStateKeys[nextKey] == key);
        (void)key;
        return stateKeys[nextKey++];
    };

    // Each entry below keeps where the store holds it: what did not change since the last
    // flush costs a comparison.
    size_t nextSlot = 0;
    // Slots are handed out purely by call order, 28 in one pass. The calls below must therefore
    // stay unconditional and in a fixed sequence; skipping one would pair every later value with
    // its neighbour's slot. An array that is too small makes at() throw.
    const auto slot = [this, &nextSlot]() -> Keys::SavedSlot& { return stateSlots.at(nextSlot++); };
    // The order in which the arguments are evaluated does not matter, since bridgeKey and slot
    // advance separate counters.
    Keys::SaveInt(bridgeKey(Keys::GLOBAL_LEVEL_GAIN), globalLevelGain, slot());
    Keys::SaveInt(bridgeKey(Keys::GLOBAL_LEVEL_SPEED), globalLevelSpeed, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_RED), workerLevelWorkerNumberRed, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_BLUE), workerLevelWorkerNumberBlue, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_YELLOW), workerLevelWorkerNumberYellow, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_POWER_RED), workerLevelPowerRed, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_POWER_BLUE), workerLevelPowerBlue, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_POWER_YELLOW), workerLevelPowerYellow, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_RED), workerLevelCriticalRed, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_BLUE), workerLevelCriticalBlue, slot());
    Keys::SaveInt(bridgeKey(Keys::WORKER_LEVEL_CRITICAL_YELLOW), workerLevelCriticalYellow, slot());

    // Written on every pass, so time away is measured from the last state write. It takes no slot,
    // as the time differs on nearly every write.
    Keys::SaveDateTime(Keys::TIMESTAMP, PlatformServices::Now());
    Keys::SaveInt(Keys::PLAYER_LEVEL, playerLevel, slot());
    // The big numbers use slot members of their own and so do not move the shared slot count.
    Keys::SaveBigNumber(Keys::CURRENCY, currency, currencySlots);
    Keys::SaveBigNumber(Keys::LEVEL_UP_COUNTER, levelUpCounter, levelUpCounterSlots);
    Keys::SaveFloat(Keys::LEVEL_UP_COUNTER_FLOAT, levelUpCounterFloat, slot());
    Keys::SaveInt(Keys::DIAMONDS, diamonds, slot());
    Keys::SaveInt(Keys::AD_REWARD_COUNTER, adRewardCounter, slot());
    Keys::SaveInt(Keys::CURRENT_LEVEL_INDEX, SceneManager::ActiveSceneIndex(), slot());
    Keys::SaveBool(Keys::NO_ADS, noAds, slot());
    Keys::SaveBool(Keys::INFINITE_DIAMONDS, infiniteDiamonds, slot());

    Keys::SaveFloat(bridgeKey(Keys::RED_TEAM_REWARD_TIMER), redTeamRewardTimer, slot());
    Keys::SaveFloat(bridgeKey(Keys::BLUE_TEAM_REWARD_TIMER), blueTeamRewardTimer, slot());
    Keys::SaveFloat(bridgeKey(Keys::YELLOW_TEAM_REWARD_TIMER), yellowTeamRewardTimer, slot());
    Keys::SaveFloat(bridgeKey(Keys::RED_TEAM_SPEED_MOD), redTeamSpeedMod, slot());
    Keys::SaveFloat(bridgeKey(Keys::BLUE_TEAM_SPEED_MOD), blueTeamSpeedMod, slot());
    Keys::SaveFloat(bridgeKey(Keys::YELLOW_TEAM_SPEED_MOD), yellowTeamSpeedMod, slot());

    Keys::SaveFloat(Keys::REMAINING_IAP_DOUBLE_SPEED_TIME, workerSpeedDoubleTimer, slot());
    Keys::SaveFloat(Keys::REMAINING_IAP_QUADRUPLE_SPEED_TIME, workerSpeedQuadrupleTimer, slot());
    Keys::SaveFloat(Keys::REMAINING_IAP_DOUBLE_POWER_TIME, workerPowerDoubleTimer, slot());
    Keys::SaveFloat(Keys::REMAINING_IAP_QUADRUPLE_POWER_TIME, workerPowerQuadrupleTimer, slot());
}

// ---- Time away ----

void BridgeGameManager::UpdateOnUnpause(int seconds) {
    // Absences shorter than the minimum are ignored and leave an already pending reward as it is.
    if (seconds >= kOfflineMinimumSeconds) {
        onUnpauseSeconds = seconds;
        onUnpauseFlag = true;
    }
}

void BridgeGameManager::ComputeTimeAway(std::chrono::system_clock::time_point now) {
    // Without a stored time there is nothing to measure, so no reward is marked, but the resume is
    // still reported to analytics.
    if (const auto saved = Keys::LoadDateTime(Keys::TIMESTAMP)) {
        const double elapsed = std::chrono::duration<double>(now - *saved).count();
        const double cap = static_cast<double>(maxOfflineHoursCap) * 3600.0;
        // The cap is in hours: with a cap of 2, an absence of 10000 seconds counts as 7200.
        // Capping before the conversion also keeps a very long absence from reaching the int cast
        // at full size.
        const double seconds = elapsed > cap ? cap : elapsed;
        // A device clock that was set back gives a negative time, which counts as 0. Fractions are
        // cut off, so 90.8 seconds become 90.
        UpdateOnUnpause(seconds > 0.0 ? static_cast<int>(seconds) : 0);
    }
    Analytics::OnUnpause();
}

// ---- The tick ----

void BridgeGameManager::Tick() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (canvas) {
        canvas->UpdateCurrency(currency);
    }

    passiveIncomeTimer += Time::deltaTime;
    // The timer restarts at zero and does not carry the surplus over, so a frame of three seconds
    // pays once, not three times.
    if (passiveIncomeTimer >= 1.0f) {
        passiveIncomeTimer = 0.0f;
        AddPassiveIncome();
    }

    // A false result ends this frame's tick early. It comes from a pending reward that worked out
    // as zero; the flag is already cleared by then, so the next frame runs in full.
    if (!PayPendingOfflineReward()) {
        return;
    }
    RunInterstitialTimer();
    RunEventScheduler();
    ActivateAdButtonDoubleCash();
    ExpireTimedEvents();
    RunTapSpeedup();
    RunTeamTimers();
    RunBoostTimers();
    RunDebugKey();
}

bool BridgeGameManager::PayPendingOfflineReward() {
    if (!onUnpauseFlag) {
        return true;
    }
    // Cleared before any early return, so one absence is handled once.
    onUnpauseFlag = false;
    const BridgeDataManager* data = BridgeDataManager::instance;
    // The time away is paid as a number of segment rewards. With a multiplier of 0.5, 600 seconds
    // give 0.5 * 600 = 300 segment rewards. A missing data manager gives zero.
    const BigNumber reward = data ? data->GetMoneyPerSegmentReward() *
                                        (offlineEarnCubesPerSecondMultiplier * static_cast<float>(onUnpauseSeconds))
                                  : BigNumber();
    if (reward == BigNumber()) {
        return false;
    }
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (canvas) {
        canvas->UpdateCurrency(currency);
    }
    // This renews the stored timestamp, so the same absence is not measured again if the game
    // closes right afterwards.
    SaveState();
    if (canvas) {
        // The reward is not added to currency here but handed to the canvas. An active finance
        // manager raises it by half, so 300 becomes 450.
        canvas->OnUnpause(financeManagerActive ? reward * 1.5f : reward);
    }
    return true;
}

void BridgeGameManager::RunInterstitialTimer() {
    // While noAds is set, lastAdTime stands still and no interval is counted off.
    if (Time::time > lastAdTime + interstitialAdTime && !noAds) {
        lastAdTime = Time::time;
        if (AdManager* ads = AdManager::instance) {
            ads->ShowInterstitial();
        }
        Log::Info("INTERSTITIAL SHOWN");
    }
}

void BridgeGameManager::RunEventScheduler() {
    if (!(Time::time > lastEventTime + eventDelay)) {
        return;
    }
    lastEventTime = Time::time;
    const int first = Random::Range(0, 4);
    StartEventWithIndex(first);
    // About half of the rounds start a second event along with the first.
    if (Random::Range(0, 100) < 50) {
        int second = Random::Range(0, 4);
        // The two events of a round must differ. An equal draw moves on to the next index and
        // wraps at the end: 3 drawn twice gives (3 + 1) % 4 = 0.
        if (second == first) {
            second = (first + 1) % 4;
        }
        StartEventWithIndex(second);
    }
}

void BridgeGameManager::RunTapSpeedup() {
    // Only a new press on the open scene counts; one on the interface or behind an open panel does
    // not speed up the workers.
    if (Input::GetPointerDown() && !IsPointerOverUIObject() && !AnyBlockingPanelShown()) {
        tapSpeedupActive = true;
        // Each further tap renews this time, so steady tapping keeps the speedup going without a
        // gap.
        tapSpeedupTime = Time::time;
        if (vibrationActive) {
            PlatformServices::Vibrate();
        }
        SetupSpeeds(1.8f);
        BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
        if (canvas && canvas->clickFeedbackTemplate) {
            GameObject* marker = Instantiate(*canvas->clickFeedbackTemplate, canvas->gameObject());
            const glm::vec2 pointer = Input::PointerPosition();
            // The copy is placed before it is activated, so it does not show up first at the
            // template's position.
            marker->SetPosition({pointer.x, pointer.y, 0.0f});
            marker->SetActive(true);
        }
    }
    // Checked on every frame, not just on taps. Normal speed returns half a second after the last
    // tap, and clearing the flag means it is set once and not on each later frame.
    if (tapSpeedupActive && Time::time > tapSpeedupTime + 0.5f) {
        tapSpeedupActive = false;
        SetupSpeeds(1.0f);
    }
}

bool BridgeGameManager::AnyBlockingPanelShown() const {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) {
        return false;
    }
    return IsShown(canvas->settingsPanel) || IsShown(canvas->decorationPanel) || IsShown(canvas->breakTimePanel) ||
           IsShown(canvas->locationPickerPanel);
}

void BridgeGameManager::RunTeamTimers() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    // An open break panel stops all three team timers; they go on from the same values when it
    // closes.
    if (canvas && IsShown(canvas->breakTimePanel)) {
        return;
    }
    for (const WorkerColor color : {WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW}) {
        // A reference, so the additions below change the member that WriteState stores.
        float& timer = TeamRewardTimer(color);
        // The colour's enum value is the index into the limits, which are ordered red, blue,
        // yellow. A limit of 1.5 minutes gives 90 seconds.
        const float bound = currentTeamTimers[static_cast<int>(color)] * 60.0f;
        // Comparing floats for equality works because std::min below stores the bound itself. A
        // finished timer is skipped from then on, so its medal is updated once, in the frame that
        // reaches the bound; a bound of 0 with a timer at 0 never triggers it.
        if (timer == bound) {
            continue;
        }
        timer = std::min(timer + Time::deltaTime, bound);
        if (timer == bound && canvas) {
            canvas->UpdateTeamCompletionMedal(color);
        }
    }
}

void BridgeGameManager::RunBoostTimers() {
    for (float* timer : {&workerSpeedDoubleTimer, &workerPowerDoubleTimer, &workerSpeedQuadrupleTimer,
                         &workerPowerQuadrupleTimer}) {
        // Zero means no boost is running. The clamp lands on exactly 0, for example 0.01 left
        // minus a frame of 0.016, so the test is exact and a timer never goes negative.
        if (*timer != 0.0f) {
            *timer = std::max(0.0f, *timer - Time::deltaTime);
        }
    }
}

void BridgeGameManager::RunDebugKey() {
    // Counts once per key press, not for each frame the key is held.
    if (cheatsEnabled && Input::GetKeyDown(Key::D)) {
        diamonds += 20;
        RefreshDiamondDisplays();
    }
}

// ---- Passive income, speeds, spawning ----

void BridgeGameManager::AddPassiveIncome() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    // Both are needed: the canvas knows which locations are completed, and the data manager knows
    // what each one pays.
    if (!canvas || !data) {
        return;
    }
    canvas->CheckLocations(false);
    BigNumber sum;
    // The same index k addresses the canvas's location list and the reward table. With locations 0
    // and 2 completed and paying 5 and 20, this second adds 25. A table shorter than the list pays
    // its last entry for the locations beyond it.
    for (size_t k = 0; k < canvas->locationItems.size(); ++k) {
        if (canvas->IsLocationCompleted(k)) {
            sum = sum + data->GetPassiveIncomeReward(static_cast<int>(k));
        }
    }
    AddCurrency(sum);
}

void BridgeGameManager::SetupSpeeds(float multiplier) {
    if (BridgeWorkersManager* workers = BridgeWorkersManager::instance) {
        workers->SetupSpeeds(multiplier);
    }
}

void BridgeGameManager::SpawnRed() {
    // The first bridge never gets this worker, and other bridges get it only while their
    // first-time flag is set.
    if (!firstTimeThisLevel || bridgeName == kFirstBridgeName) {
        return;
    }
    // Stored here because WriteState leaves this flag out; it reaches disk with a later flush.
    Keys::SaveBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, bridgeName), false);
    firstTimeThisLevel = false;
    // The saved level rises along with the worker, so the stored count includes it even if no
    // workers manager exists to place it now.
    workerLevelWorkerNumberRed += 1;
    if (BridgeWorkersManager* workers = BridgeWorkersManager::instance) {
        workers->AddNewDigger(WorkerColor::RED);
    }
}

bool BridgeGameManager::IsTutorialBridge() const {
    return bridgeName == kFirstBridgeName || bridgeName == kSecondTutorialBridgeName;
}

// ---- Scenes ----

void BridgeGameManager::RestartGame() {
    // Marked first: the flush must not write the old state back into the wiped store.
    isRestarted = true;
    // Wipe, flush and load must keep this order: the flush makes the empty store permanent before
    // scene 1 starts and its manager loads defaults. The flag set above also stops OnDisable and
    // OnApplicationQuit from saving while this manager goes away.
    Keys::DeleteAll();
    Keys::Flush();
    SceneManager::LoadScene(1);
}

void BridgeGameManager::GoToNextBridge() { SceneManager::LoadScene(nextBridgeSceneIndex); }

bool BridgeGameManager::IsPointerOverUIObject() {
    if (Input::IsPointerOverInterface()) {
        return true;
    }
    // The plain pointer test may miss a finger, so the first touch is tested by its own id, and
    // only in the frame it begins. Further fingers are not looked at.
    if (Input::TouchCount() > 0) {
        const Touch first = Input::GetTouch(0);
        return first.phase == TouchPhase::Began && Input::IsPointerOverInterface(static_cast<int>(first.id));
    }
    return false;
}

// ---- Debug operations ----

void BridgeGameManager::DebugOnGetMoney(int hours) {
    if (const BridgeDataManager* data = BridgeDataManager::instance) {
        // One hour is counted as 200 segment rewards at the current bridge and gain level, so 2
        // hours add 400 of them.
        AddCurrency(data->GetMoneyPerSegmentReward() * static_cast<float>(hours) * 200.0f);
    }
}

void BridgeGameManager::DebugOnLevelUp() { LevelUpWithoutCheck(); }

void BridgeGameManager::RegisterDebugActions() {
    // Runs from Start, after Awake has settled both the instance and the cheat flag.
    if (instance != this || !cheatsEnabled) {
        return;
    }
    // The action looks the manager up when it is used and captures nothing, so it does not hold a
    // pointer to a destroyed manager.
    DebugConsole::AddAction(kDebugMoneyAction, [] {
        if (BridgeGameManager* game = BridgeGameManager::instance) {
            game->DebugOnGetMoney(1);
        }
    });
    debugActionsAdded = true;
}

void BridgeGameManager::RemoveDebugActions() {
    // Only a manager that added the action removes it; clearing the flag afterwards makes a second
    // call do nothing.
    if (!debugActionsAdded) {
        return;
    }
    DebugConsole::RemoveAction(kDebugMoneyAction);
    debugActionsAdded = false;
}

}  // namespace bw
