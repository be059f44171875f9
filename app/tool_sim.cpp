// bridgewright-sim: plays many whole games headless, over seeds x strategies, each game through
// the first bridges one after the other (the balance carried over), and writes what a designer
// needs to see the economy: one CSV row per game minute of every game (rows.csv) and one row per
// finished bridge (bridges.csv). scripts/sim-report turns the directory into an HTML page.
//
//     bridgewright-sim --seeds 1-11 --out build/sim          every strategy, 3 bridges
//     bridgewright-sim --seeds 7 --strategies saver --one --out /tmp/replay.csv   one game
//
// The game keeps its managers in static instances and its clock in statics, so two games
// cannot share a process: every game runs in a process of its own (this program started again
// with --one), at most --jobs of them at a time; each uses the in-memory store.
//
// The strategies:
//   greedy   buys the cheapest affordable upgrade or decoration, as many as it can afford; takes
//            no offer; taps the lunch break away
//   saver    saves for the upgrade with the best value per cost and buys only that one
//   idle     greedy, in sessions: plays 5 minutes, closes the game for 4 hours (offline earnings;
//            the device clock moves on, so a day later a bridge opens with the daily reward)
//   ads      greedy, and takes every offer by watching its house ad: the offers, the reward
//            popups' three times, the team-done screen's bigger bonus
//   diamonds greedy, takes every offer and reward popup it can with diamonds (ten each), keeps
//            the shop's speed and power boosts (x2, an hour for 15) running, warps time (five
//            minutes for 10) after 20 s with nothing to buy, and buys the 150-diamond pack
//            whenever fewer than 15 are left
//   notap    greedy purchases only: never taps the lunch break nor any offer (the first lunch
//            break never ends: the game is stopped as stuck)
//
// Every player but notap presses the level-up button when it shows; every player closes the
// reward popups by their buttons (those who take nothing decline them), claims the team-done
// bonus and leaves a finished bridge by the ending's button.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "construction/bridge_segment_manager.h"
#include "core/big_number.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/auto_player.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/bridge_player_actions.h"
#include "game/register_game_components.h"
#include "engine/platform/platform_services.h"
#include "engine/ui/ui_button.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/shop_entries.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

using Upgrade = BridgePlayerActions::Upgrade;

enum class Strategy { Greedy, Saver, Idle, Ads, Diamonds, NoTap };

struct StrategyName {
    Strategy strategy;
    const char* name;
};

constexpr StrategyName kStrategies[] = {
    {Strategy::Greedy, "greedy"}, {Strategy::Saver, "saver"},       {Strategy::Idle, "idle"},
    {Strategy::Ads, "ads"},       {Strategy::Diamonds, "diamonds"}, {Strategy::NoTap, "notap"},
};

std::optional<Strategy> ParseStrategy(const std::string& text) {
    for (const StrategyName& entry : kStrategies) {
        if (text == entry.name) return entry.strategy;
    }
    return std::nullopt;
}

const char* NameOf(Strategy strategy) {
    for (const StrategyName& entry : kStrategies) {
        if (entry.strategy == strategy) return entry.name;
    }
    return "?";
}

// The idle player's rhythm: minutes of play, then hours away.
constexpr float kIdleSessionSeconds = 5.0f * 60.0f;
constexpr float kIdleAwaySeconds = 4.0f * 3600.0f;

// The diamond spender's pack, bought whenever fewer diamonds are left than a boost of the
// shop costs (an offer or a popup's bonus costs 10).
constexpr int kDiamondPack = 150;
constexpr int kDiamondReserve = 15;
// The diamond spender warps time after this long with nothing to buy.
constexpr double kTimeWarpAfterSeconds = 20.0;

// A game that has not finished its bridges after this much game time is cut off.
constexpr double kMaxGameSeconds = 12.0 * 3600.0;
// A game whose bridge has not moved for this much game time is stopped as stuck (a lunch
// break nobody taps away never ends).
constexpr double kStuckSeconds = 10.0 * 60.0;

double ToDouble(const BigNumber& value) {
    double total = 0.0;
    double scale = 1.0;
    for (const int32_t group : value.numbersList) {
        total += static_cast<double>(group) * scale;
        scale *= 1000.0;
    }
    return total;
}

// What one more level of an upgrade adds, as a share of what the team or site has now: the
// saver's notion of value. Each worker-count level is one more worker, so a team's first worker
// is worth everything (a team without workers builds nothing, and its power is worth nothing).
// Team upgrades move one team of three, so they count a third.
double RelativeGain(Upgrade upgrade, WorkerColor color) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!data || !game) return 0.0;
    const int bridge = game->levelIndex - 1;
    const int level = BridgePlayerActions::Level(upgrade, color);
    const int workers = BridgePlayerActions::Level(Upgrade::WorkerNumber, color);
    const auto ratio = [](double before, double after) { return before > 0.0 ? after / before - 1.0 : 0.0; };
    switch (upgrade) {
        case Upgrade::Gain:
            return ratio(ToDouble(data->GetMoneyPerSegmentReward(bridge, level)),
                         ToDouble(data->GetMoneyPerSegmentReward(bridge, level + 1)));
        case Upgrade::Speed:
            return ratio(data->GetBuildSpeedMultiplier(bridge, level), data->GetBuildSpeedMultiplier(bridge, level + 1));
        case Upgrade::WorkerNumber:
            return level == 0 ? 1.0e6 : 1.0 / level / 3.0;
        case Upgrade::Power:
            if (workers == 0) return 0.0;
            return ratio(data->GetWorkerPowerBaseValue(bridge, level), data->GetWorkerPowerBaseValue(bridge, level + 1)) /
                   3.0;
        case Upgrade::Critical:
            if (workers == 0) return 0.0;
            return (data->GetWorkerCriticalValue(bridge, level + 1) - data->GetWorkerCriticalValue(bridge, level)) /
                   100.0 / 3.0;
    }
    return 0.0;
}

// An upgrade still to be had on this bridge: below its maximum and its team not done.
bool StillOpen(Upgrade upgrade, WorkerColor color) {
    if (BridgePlayerActions::Level(upgrade, color) >= BridgePlayerActions::MaxLevel(upgrade, color)) return false;
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments || upgrade == Upgrade::Gain || upgrade == Upgrade::Speed) return true;
    switch (color) {
        case WorkerColor::RED: return !segments->areaDoneFlagRed;
        case WorkerColor::BLUE: return !segments->areaDoneFlagBlue;
        case WorkerColor::YELLOW: return !segments->areaDoneFlagYellow;
    }
    return true;
}

bool AnyDecorationAffordable(const BigNumber& balance) {
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const std::vector<bool>& bought = BridgeDecorationButton::UpgradesBought();
    for (int i = 0; decorations && i < decorations->Count(); ++i) {
        const bool isBought = static_cast<size_t>(i) < bought.size() && bought[i];
        if (isBought || !decorations->IsUnlocked(i)) continue;
        if (decorations->upgradeData[i].isFree || !(balance < decorations->upgradeData[i].costBigNum)) return true;
    }
    return false;
}

// Something is left to buy on this bridge, and none of it is affordable: the player waits.
bool WaitingWithNothingToBuy() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) return false;
    bool open = false;
    for (const BridgePlayerActions::Choice& choice : BridgePlayerActions::AllUpgrades()) {
        if (BridgePlayerActions::CanBuy(choice.upgrade, choice.color)) return false;
        open = open || StillOpen(choice.upgrade, choice.color);
    }
    return open && !AnyDecorationAffordable(game->currency);
}

// The cheapest upgrade still open on this bridge ("Power RED"), and its price; "-" when none.
std::pair<std::string, double> CheapestOpen() {
    std::string name = "-";
    double lowest = 0.0;
    static constexpr const char* kTeams[] = {"RED", "BLUE", "YELLOW"};
    for (const BridgePlayerActions::Choice& choice : BridgePlayerActions::AllUpgrades()) {
        if (!StillOpen(choice.upgrade, choice.color)) continue;
        const double cost = ToDouble(BridgePlayerActions::Cost(choice.upgrade, choice.color));
        if (name != "-" && cost >= lowest) continue;
        lowest = cost;
        name = BridgePlayerActions::UpgradeName(choice.upgrade);
        if (choice.upgrade != Upgrade::Gain && choice.upgrade != Upgrade::Speed) {
            name += std::string(" ") + kTeams[static_cast<int>(choice.color)];
        }
    }
    return {name, lowest};
}

// One row a game minute and one a finished bridge, as CSV text.
struct RunOutput {
    std::string rows;
    std::string bridges;
};

constexpr const char* kRowHeader =
    "strategy,seed,minute,bridge,game_s,real_s,balance,income_per_s,earned,percent,share_red,share_blue,"
    "share_yellow,purchases,offers_seen,offers_taken,ads_watched,rewards,diamonds,diamonds_spent,level,wait_s,"
    "longest_wait_s,cheapest_open,cheapest_open_cost\n";
constexpr const char* kBridgeHeader =
    "strategy,seed,bridge,name,game_s,real_s,longest_wait_s,purchases,offers_seen,offers_taken,ads_watched,"
    "diamonds_spent,packs_bought,sessions,finished,end,level_ups,popups_taken,shop_buys\n";

// What a game has done so far; a bridge's figures are the difference to its start.
struct Tally {
    double gameSeconds = 0.0;  // game time played
    double realSeconds = 0.0;  // game time plus the time away
    int sessions = 1;
    int purchases = 0;
    int offersSeen = 0;
    int offersTaken = 0;
    int adsWatched = 0;
    int rewards = 0;
    int diamondsSpent = 0;
    int packsBought = 0;
    int levelUps = 0;     // presses of the level-up button
    int popupsTaken = 0;  // reward popups taken by their watch or diamond button
    int shopBuys = 0;     // boosts and time warps bought in the shop
};

// Plays one game beside the scripted player: chooses the saver's purchases, runs the idle
// player's sessions, closes the popups a player would close, and records.
class SimPlayer : public Component {
public:
    Strategy strategy = Strategy::Greedy;
    uint32_t seed = 1;
    AutoPlayer* player = nullptr;
    RunOutput* output = nullptr;

    Tally total;
    bool finished = false;      // every bridge asked for is done

    const char* TypeName() const override { return "SimPlayer"; }

    void Update() override {
        BridgeGameManager* game = BridgeGameManager::instance;
        if (!game || !player || finished) return;
        const float dt = Time::deltaTime;
        if (strategy == Strategy::Diamonds && game->diamonds < kDiamondReserve) {
            ++total.packsBought;
            game->GrantDiamonds(kDiamondPack);
            lastDiamonds = game->diamonds;
        }
        total.gameSeconds += dt;
        total.realSeconds += dt;

        const int purchasesBefore = total.purchases;
        CountDeltas(*game);
        // The scripted player may buy in this frame before this check sees the money.
        const bool bought = total.purchases > purchasesBefore;
        // The level-up button shows once the level's progress is full: every player but the
        // one who never taps presses it (the reward popup opens).
        if (strategy != Strategy::NoTap && BridgeCanvasMain::instance && !AdShowing() &&
            Press(BridgeCanvasMain::instance->levelUpButton)) {
            ++total.levelUps;
        }
        AnswerPopups();
        if (strategy == Strategy::Diamonds) UseShop(*game);
        if (strategy == Strategy::Saver && !player->bridgeDone && nextDecision <= total.gameSeconds) {
            nextDecision = total.gameSeconds + player->decisionInterval;
            while (BuyBestValue()) {
            }
        }
        if (strategy == Strategy::Idle) RunSessions(*game);

        if (!player->bridgeDone && !bought && WaitingWithNothingToBuy()) {
            wait += dt;
            longestWait = std::max(longestWait, wait);
        } else {
            wait = 0.0;
        }
        if (player->bridgeDone && !bridgeWritten) WriteBridge(*game);
        if (!player->bridgeDone) bridgeWritten = false;

        if (total.gameSeconds >= nextRow) {
            nextRow += 60.0;
            WriteRow(*game);
        }
        if (player->bridgesBuilt >= player->bridgesToBuild) finished = true;
        WatchProgress();
    }

    // No construction for this long: the game cannot go on for this player.
    bool Stuck() const { return total.gameSeconds - lastProgressSeconds > kStuckSeconds; }

    // Writes the cut-off bridge of a game that ran out of time or got stuck.
    void WriteUnfinished() {
        if (finished || !BridgeGameManager::instance) return;
        WriteBridgeLine(*BridgeGameManager::instance, Stuck() ? "stuck" : "time limit");
    }

private:
    void WatchProgress() {
        const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
        const float percent = segments ? segments->currentPercentage : 0.0f;
        if (percent != lastPercent || player->bridgeDone) {
            lastPercent = percent;
            lastProgressSeconds = total.gameSeconds;
        }
    }

    // The saver: of the upgrades still open, the one with the most value per cost; bought only
    // when affordable, else saved for.
    bool BuyBestValue() {
        std::optional<BridgePlayerActions::Choice> best;
        double bestScore = 0.0;
        double bestCost = 0.0;
        const BridgeGameManager* game = BridgeGameManager::instance;
        for (const BridgePlayerActions::Choice& choice : BridgePlayerActions::AllUpgrades()) {
            if (!StillOpen(choice.upgrade, choice.color)) continue;
            const BigNumber price = BridgePlayerActions::Cost(choice.upgrade, choice.color);
            // Held back for another reason than money (the tutorial's order): not worth saving for.
            const bool affordable = !(game->currency < price);
            if (affordable && !BridgePlayerActions::CanBuy(choice.upgrade, choice.color)) continue;
            const double cost = std::max(1.0, ToDouble(price));
            const double score = RelativeGain(choice.upgrade, choice.color) / cost;
            // Of equal worth (nothing left that adds anything): the cheapest.
            if (!best || score > bestScore || (score == bestScore && cost < bestCost)) {
                best = choice;
                bestScore = score;
                bestCost = cost;
            }
        }
        if (!best || !BridgePlayerActions::CanBuy(best->upgrade, best->color)) return false;
        if (!BridgePlayerActions::Buy(best->upgrade, best->color)) return false;
        ++ownPurchases;
        return true;
    }

    // The reward popups (level-up, time away, daily reward) by their own buttons, once the
    // close button has shown: the ad watcher watches for three times the amount, the diamond
    // spender pays 10 diamonds for five times, the others close (declining). One press of a
    // watch or diamond button a popup; its close button when that did not close it.
    void AnswerPopups() {
        BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
        if (!canvas || AdShowing()) return;
        struct Popup {
            GameObject* panel;
            GameObject* close;
            GameObject* watch;
            GameObject* diamonds;
        };
        const Popup popups[] = {
            {canvas->levelUpPanel, canvas->levelUpExitButton, canvas->levelUpGetTripleButton,
             canvas->levelUpDiamondBonusButton},
            {canvas->offlinePanel, canvas->offlineExitButton, canvas->offlineGetTripleButton,
             canvas->offlineDiamondBonusButton},
            {canvas->dailyRewardPanel, canvas->dailyRewardExitButton, canvas->dailyRewardActivateWatchVideoButton,
             canvas->dailyRewardDiamondBonusButton},
        };
        for (size_t i = 0; i < std::size(popups); ++i) {
            const Popup& popup = popups[i];
            if (!CanvasWidgets::IsShown(popup.panel)) {
                popupAnswered[i] = false;
                continue;
            }
            if (!CanvasWidgets::IsShown(popup.close)) continue;  // the close button shows after a delay
            GameObject* take = strategy == Strategy::Ads        ? popup.watch
                               : strategy == Strategy::Diamonds ? popup.diamonds
                                                                : nullptr;
            if (!popupAnswered[i] && take && Press(take)) {
                popupAnswered[i] = true;
                ++total.popupsTaken;
                continue;
            }
            if (Press(popup.close)) popupAnswered[i] = false;
        }
    }

    // The diamond spender in the shop: keeps the bought speed and power boosts (x2, an hour
    // each) running, and warps time when it has waited a while with nothing to buy.
    void UseShop(const BridgeGameManager& game) {
        BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
        if (!canvas || player->bridgeDone || nextShopLook > total.gameSeconds) return;
        nextShopLook = total.gameSeconds + player->decisionInterval;
        const bool speedRunning = game.workerSpeedDoubleTimer > 0.0f || game.workerSpeedQuadrupleTimer > 0.0f;
        const bool powerRunning = game.workerPowerDoubleTimer > 0.0f || game.workerPowerQuadrupleTimer > 0.0f;
        const auto buy = [&](ShopDiamondBuyData::Boost kind, int seconds) {
            for (ShopDiamondBuyData* entry : canvas->shopDiamondBuyButtons) {
                if (entry->Kind() != kind || entry->TotalTime() != seconds) continue;
                if (game.diamonds < entry->diamondCost) return false;
                canvas->OpenShop();
                const bool pressed = Press(entry->button);
                if (CanvasWidgets::IsShown(canvas->shopScreen)) CanvasWidgets::SetShown(canvas->shopScreen, false);
                if (pressed) ++total.shopBuys;
                return pressed;
            }
            return false;
        };
        if (!speedRunning) buy(ShopDiamondBuyData::Boost::SpeedX2, 3600);
        if (!powerRunning) buy(ShopDiamondBuyData::Boost::PowerX2, 3600);
        if (wait >= kTimeWarpAfterSeconds && buy(ShopDiamondBuyData::Boost::TimeWarp, 5 * 60)) wait = 0.0;
    }

    static bool AdShowing() { return HouseAdNetwork::instance && HouseAdNetwork::instance->IsShowing(); }

    // Presses a button as a click does, when it is on screen and takes presses.
    static bool Press(GameObject* object) {
        UiButton* button = object ? object->GetComponent<UiButton>() : nullptr;
        if (!button || !CanvasWidgets::IsShown(object) || !button->IsInteractable()) return false;
        button->Click();
        return true;
    }

    // Away from the game: no game time passes; on return the game pays the time away.
    void RunSessions(BridgeGameManager& game) {
        sessionSeconds += Time::deltaTime;
        if (sessionSeconds < kIdleSessionSeconds || player->bridgeDone) return;
        sessionSeconds = 0.0f;
        game.OnApplicationPause(true);
        total.realSeconds += kIdleAwaySeconds;
        game.isPaused = false;
        game.UpdateOnUnpause(static_cast<int>(std::min<float>(kIdleAwaySeconds, game.maxOfflineHoursCap * 3600.0f)));
        // The device's clock moves on with the time away, so a day later the next bridge opens
        // with the daily reward, as it would for this player.
        PlatformServices::SetClockOffset(PlatformServices::ClockOffset() +
                                         std::chrono::seconds(static_cast<int>(kIdleAwaySeconds)));
        ++total.sessions;
    }

    // The scripted player's counters start again on every bridge: sum their steps.
    static int Step(int now, int& last) {
        const int step = now >= last ? now - last : now;
        last = now;
        return step;
    }

    void CountDeltas(const BridgeGameManager& game) {
        total.purchases += Step(player->purchasesMade, lastPurchases);
        total.offersSeen += Step(player->offersSeen, lastOffersSeen);
        total.offersTaken += Step(player->offersTaken, lastOffersTaken);
        total.adsWatched += Step(player->offersWatched, lastWatched);
        total.purchases += ownPurchases;
        ownPurchases = 0;
        const int dispatched = AdManager::instance ? AdManager::instance->rewardsDispatched : 0;
        total.rewards += Step(dispatched, lastRewards);

        const double balance = ToDouble(game.currency);
        if (balance > lastBalance) {
            earned += balance - lastBalance;
            minuteEarned += balance - lastBalance;
        }
        lastBalance = balance;
        if (game.diamonds < lastDiamonds) total.diamondsSpent += lastDiamonds - game.diamonds;
        lastDiamonds = game.diamonds;
    }

    void WriteRow(const BridgeGameManager& game) {
        const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
        const auto bar = [canvas](GameObject* BridgeCanvasMain::*slider) {
            return canvas ? CanvasWidgets::BarValue(canvas->*slider) : 0.0f;
        };
        const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
        const auto [cheapestName, cheapestCost] = CheapestOpen();
        output->rows += fmt::format(
            "{},{},{},{},{:.0f},{:.0f},{:.6g},{:.6g},{:.6g},{:.2f},{:.4f},{:.4f},{:.4f},{},{},{},{},{},{},{},{},{:.1f},{:.1f},{},{:.6g}\n",
            NameOf(strategy), seed, minute, game.levelIndex, total.gameSeconds, total.realSeconds, ToDouble(game.currency),
            minuteEarned / 60.0, earned, segments ? segments->currentPercentage : 0.0f,
            bar(&BridgeCanvasMain::completionSliderRed), bar(&BridgeCanvasMain::completionSliderBlue),
            bar(&BridgeCanvasMain::completionSliderYellow), total.purchases, total.offersSeen, total.offersTaken, total.adsWatched, total.rewards,
            game.diamonds, total.diamondsSpent, game.playerLevel, wait, longestWait, cheapestName, cheapestCost);
        ++minute;
        minuteEarned = 0.0;
    }

    void WriteBridge(const BridgeGameManager& game) {
        bridgeWritten = true;
        WriteBridgeLine(game, "done");
        atBridgeStart = total;
        longestWait = 0.0;
        wait = 0.0;
    }

    void WriteBridgeLine(const BridgeGameManager& game, const char* end) {
        const bool done = std::string(end) == "done";
        const Tally& from = atBridgeStart;
        output->bridges += fmt::format("{},{},{},{},{:.0f},{:.0f},{:.1f},{},{},{},{},{},{},{},{},{},{},{},{}\n", NameOf(strategy), seed,
                                       game.levelIndex, game.bridgeName, total.gameSeconds - from.gameSeconds,
                                       total.realSeconds - from.realSeconds, longestWait,
                                       total.purchases - from.purchases, total.offersSeen - from.offersSeen,
                                       total.offersTaken - from.offersTaken, total.adsWatched - from.adsWatched,
                                       total.diamondsSpent - from.diamondsSpent, total.packsBought - from.packsBought,
                                       total.sessions - from.sessions + 1, done ? 1 : 0, end,
                                       total.levelUps - from.levelUps, total.popupsTaken - from.popupsTaken, total.shopBuys - from.shopBuys);
    }

    double nextDecision = 0.0;
    double nextRow = 0.0;
    float lastPercent = -1.0f;
    double lastProgressSeconds = 0.0;
    int minute = 0;
    float sessionSeconds = 0.0f;
    double wait = 0.0;
    double longestWait = 0.0;
    bool bridgeWritten = false;
    Tally atBridgeStart;
    int ownPurchases = 0;        // the saver's, since the last count
    bool popupAnswered[3] = {};  // the watch or diamond button of that popup was pressed
    double nextShopLook = 0.0;

    // What the scripted player and the game showed last frame.
    int lastPurchases = 0;
    int lastOffersSeen = 0;
    int lastOffersTaken = 0;
    int lastWatched = 0;
    int lastRewards = 0;
    int lastDiamonds = 0;
    double lastBalance = 0.0;
    double earned = 0.0;
    double minuteEarned = 0.0;
};

struct RunSpec {
    Strategy strategy = Strategy::Greedy;
    uint32_t seed = 1;
    int bridges = 3;
};

// Plays one whole game in this process.
bool PlayOne(const RunSpec& spec, const fs::path& sceneList, RunOutput& output) {
    RegisterGameComponents();
    EngineOptions options;
    options.mode = EngineMode::Headless;
    options.memoryStore = true;
    options.seed = spec.seed;
    options.sceneList = sceneList;
    options.startScene = 1;
    options.dataDirectory = fs::temp_directory_path() / fmt::format("bw-sim-{}", ::getpid());
    Engine engine(options);
    std::string error;
    if (!engine.Init(&error)) {
        std::fprintf(stderr, "bridgewright-sim: cannot start: %s\n", error.c_str());
        return false;
    }
    GameObject* object = GameObject::Create("SimPlayer");
    DontDestroyOnLoad(object);
    AutoPlayer* player = object->AddComponent<AutoPlayer>();
    player->quitWhenDone = false;
    player->progressInterval = 1.0e9f;
    player->bridgesToBuild = spec.bridges;
    player->offerChoice = spec.strategy == Strategy::Ads        ? AutoPlayer::OfferChoice::Watch
                          : spec.strategy == Strategy::Diamonds ? AutoPlayer::OfferChoice::Diamonds
                                                                : AutoPlayer::OfferChoice::Never;
    if (spec.strategy == Strategy::NoTap) player->tapInterval = 1.0e9f;
    player->buysUpgrades = spec.strategy != Strategy::Saver;
    player->levelsUp = false;  // the sim presses level-up and answers the popups by strategy

    SimPlayer* sim = object->AddComponent<SimPlayer>();
    sim->strategy = spec.strategy;
    sim->seed = spec.seed;
    sim->player = player;
    sim->output = &output;
    while (!sim->finished && !sim->Stuck() && sim->total.gameSeconds < kMaxGameSeconds && !engine.QuitRequested()) {
        engine.Frame();
    }
    sim->WriteUnfinished();
    engine.Shutdown();
    fs::remove_all(options.dataDirectory);
    return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "1-11" or "3" or "1,4,9".
std::optional<std::vector<uint32_t>> ParseSeeds(const std::string& text) {
    std::vector<uint32_t> seeds;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        unsigned first = 0, last = 0;
        if (std::sscanf(part.c_str(), "%u-%u", &first, &last) == 2 && first <= last) {
            for (unsigned s = first; s <= last; ++s) seeds.push_back(s);
        } else if (std::sscanf(part.c_str(), "%u", &first) == 1) {
            seeds.push_back(first);
        } else {
            return std::nullopt;
        }
    }
    if (seeds.empty()) return std::nullopt;
    return seeds;
}

std::string Duration(double seconds) {
    const int total = static_cast<int>(seconds);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

// The parent: starts this program again with --one for each game, --jobs at a time, shows
// progress, and merges the games' files in a fixed order.
int RunMany(const std::vector<RunSpec>& specs, const fs::path& outDir, const std::string& sceneList, int jobs,
            const std::string& commandLine) {
    const fs::path runsDir = outDir / "runs";
    fs::create_directories(runsDir);
    const auto stem = [&](const RunSpec& spec) {
        return runsDir / fmt::format("{}-{}", NameOf(spec.strategy), spec.seed);
    };
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0, failed = 0;
    while (done < specs.size()) {
        while (next < specs.size() && static_cast<int>(running.size()) < jobs) {
            const RunSpec& spec = specs[next];
            const std::string seed = std::to_string(spec.seed);
            const std::string bridges = std::to_string(spec.bridges);
            const std::string out = stem(spec).string() + ".csv";
            const std::string log = stem(spec).string() + ".log";
            const pid_t pid = ::fork();
            if (pid == 0) {
                std::FILE* logFile = std::fopen(log.c_str(), "w");
                if (logFile) {
                    ::dup2(::fileno(logFile), STDOUT_FILENO);
                    ::dup2(::fileno(logFile), STDERR_FILENO);
                }
                ::execl("/proc/self/exe", "bridgewright-sim", "--one", "--seeds", seed.c_str(), "--strategies",
                        NameOf(spec.strategy), "--bridges", bridges.c_str(), "--scene-list", sceneList.c_str(),
                        "--out", out.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid < 0) {
                std::perror("bridgewright-sim: fork");
                return 1;
            }
            running[pid] = next++;
        }
        int status = 0;
        const pid_t finished = ::wait(&status);
        if (finished < 0) break;
        const auto found = running.find(finished);
        if (found == running.end()) continue;
        const RunSpec& spec = specs[found->second];
        running.erase(found);
        ++done;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double eta = elapsed / static_cast<double>(done) * static_cast<double>(specs.size() - done);
        std::fprintf(stderr, "\r[%3zu/%zu] %s elapsed, about %s left, %zu failed; last %s seed %u     ", done,
                     specs.size(), Duration(elapsed).c_str(), Duration(eta).c_str(), failed, NameOf(spec.strategy),
                     spec.seed);
        std::fflush(stderr);
    }
    std::fprintf(stderr, "\n");

    std::string rows = kRowHeader;
    std::string bridges = kBridgeHeader;
    for (const RunSpec& spec : specs) {
        const std::string text = ReadFile(stem(spec).string() + ".csv");
        const size_t split = text.find("#bridges\n");
        if (split == std::string::npos) continue;
        rows += text.substr(0, split);
        bridges += text.substr(split + 9);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WriteFile(outDir / "rows.csv", rows);
    WriteFile(outDir / "bridges.csv", bridges);
    WriteFile(outDir / "run.txt", fmt::format("command: {}\ngames: {}\nbridges per game: {}\njobs: {}\nwall seconds: "
                                              "{:.1f}\nfailed: {}\n",
                                              commandLine, specs.size(), specs.empty() ? 0 : specs[0].bridges, jobs,
                                              elapsed, failed));
    std::printf("%zu games (%zu failed) in %.1f s with %d jobs: %s\n", specs.size(), failed, elapsed, jobs,
                outDir.string().c_str());
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
    CLI::App app{"bridgewright-sim: plays many whole games headless and writes their economy as CSV"};
    std::string seedsText = "1-11";
    std::vector<std::string> strategyNames = {"greedy", "saver", "idle", "ads", "diamonds", "notap"};
    int bridges = 3;
    int jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::string out = "build/sim";
    std::string sceneList = std::string(BW_SOURCE_DIR) + "/scenes/scene_list.json";
    bool one = false;
    app.add_option("--seeds", seedsText, "Seeds: 1-11, 5 or 1,4,9");
    app.add_option("--strategies", strategyNames, "greedy saver idle ads diamonds notap (default: all)");
    app.add_option("--bridges", bridges, "Bridges each game builds, one after the other")->check(CLI::Range(1, 3));
    app.add_option("--jobs,-j", jobs, "Games played at the same time (one process each)")->check(CLI::Range(1, 256));
    app.add_option("--out", out, "Output directory (with --one: the CSV file of the one game)");
    app.add_option("--scene-list", sceneList, "The scene list file")->check(CLI::ExistingFile);
    app.add_flag("--one", one, "Play the one game of the first seed and strategy in this process");
    CLI11_PARSE(app, argc, argv);

    const std::optional<std::vector<uint32_t>> seeds = bw::ParseSeeds(seedsText);
    if (!seeds) {
        std::fprintf(stderr, "bridgewright-sim: --seeds %s: expected 1-11, 5 or 1,4,9\n", seedsText.c_str());
        return 2;
    }
    std::vector<bw::RunSpec> specs;
    for (const std::string& name : strategyNames) {
        const std::optional<bw::Strategy> strategy = bw::ParseStrategy(name);
        if (!strategy) {
            std::fprintf(stderr, "bridgewright-sim: --strategies %s: not one of greedy saver idle ads diamonds notap\n",
                         name.c_str());
            return 2;
        }
        for (const uint32_t seed : *seeds) specs.push_back({*strategy, seed, bridges});
    }

    if (one) {
        bw::Log::SetStderrEnabled(false);
        bw::RunOutput output;
        if (!bw::PlayOne(specs.front(), sceneList, output)) return 1;
        const std::string text = output.rows + "#bridges\n" + output.bridges;
        if (out == "-") {
            std::fputs(bw::kRowHeader, stdout);
            std::fputs(output.rows.c_str(), stdout);
            return 0;
        }
        return bw::WriteFile(out, text) ? 0 : 1;
    }
    std::string commandLine;
    for (int i = 0; i < argc; ++i) commandLine += (i ? " " : "") + std::string(argv[i]);
    return bw::RunMany(specs, out, sceneList, jobs, commandLine);
}
