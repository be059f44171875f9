#pragma once
// BridgePlayerActions: what the player's controls do to the game, for the controls that the
// interface does not have yet: buying one of the eleven upgrades (the upgrade buttons'
// handlers) and one tap on the lunch-break sandwich. The scripted player of --autoplay and the
// tests press these; the upgrade panel and the lunch-break popup call the same operations
// once they exist.
//
//   BridgePlayerActions::CanBuy(Upgrade::Power, WorkerColor::BLUE);   // affordable, below max
//   BridgePlayerActions::Buy(Upgrade::Power, WorkerColor::BLUE);      // pays, levels, reports

#include <array>

#include "construction/worker_types.h"
#include "core/big_number.h"

namespace bw {

class BridgePlayerActions {
public:
    // The eleven upgrades: Gain and Speed for the whole site, the other three per colour.
    enum class Upgrade { Gain = 0, Speed = 1, WorkerNumber = 2, Power = 3, Critical = 4 };

    struct Choice {
        Upgrade upgrade = Upgrade::Gain;
        WorkerColor color = WorkerColor::RED;  // ignored for Gain and Speed
    };
    // Every upgrade once: Gain, Speed, then Worker_Number, Power, Critical of RED, BLUE, YELLOW.
    static const std::array<Choice, 11>& AllUpgrades();

    // The price of the next level at the game manager's current level.
    static BigNumber Cost(Upgrade upgrade, WorkerColor color);
    static int Level(Upgrade upgrade, WorkerColor color);
    // This bridge's maximum level (the button's bound).
    static int MaxLevel(Upgrade upgrade, WorkerColor color);
    // The button accepts a press: balance >= cost, level below this bridge's maximum and, for a
    // team upgrade, the team's area not done.
    static bool CanBuy(Upgrade upgrade, WorkerColor color);
    // The button's handler: nothing when the balance is short or the level at the handler's
    // limit; otherwise pays (not counted toward the level-up progress), raises the level with
    // its side effects (speeds, a new worker, the tutorial's worker steps), refreshes the
    // upgrade panel. True when bought.
    static bool Buy(Upgrade upgrade, WorkerColor color);
    // "Gain", "Speed", "Worker_Number", "Power", "Critical".
    static const char* UpgradeName(Upgrade upgrade);

    // One tap on the lunch-break sandwich while its panel is shown: pays twice the money per
    // segment and eats 0.08 to 0.2 of it; the last bite hides the panel and sends the workers
    // back to work. False when no lunch break is shown.
    static bool TapLunchBreak();
    // What is left of the sandwich, 1 .. 0; back to 1 when a new break starts.
    static float SandwichLeft();

private:
    static int& LevelField(Upgrade upgrade, WorkerColor color);
    static int HandlerLimit(Upgrade upgrade, WorkerColor color);
    static void TutorialWorkerStep(WorkerColor color);
};

}  // namespace bw
