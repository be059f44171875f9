#pragma once
// BridgePlayerActions: what the player's controls do, for code that plays without touching the
// screen (the scripted player of --autoplay and the tests): buying one of the eleven upgrades
// goes through the upgrade panel's own handlers, so there is one purchase path; one tap on the
// lunch-break sandwich pays and eats a bite; the offers of the event column are taken by
// pressing their buttons (the offer, then the boost screen's or the gift box's watch or diamond
// button), and a full-screen ad is closed with its own close control.
//
//   BridgePlayerActions::CanBuy(Upgrade::Power, WorkerColor::BLUE);   // the button takes a press
//   BridgePlayerActions::Buy(Upgrade::Power, WorkerColor::BLUE);      // the button's handler

#include <array>

#include "construction/worker_types.h"
#include "core/big_number.h"
#include "ui/upgrade_table.h"

namespace bw {

class BridgePlayerActions {
public:
    // The eleven upgrades: Gain and Speed for the whole site, the other three per colour.
    using Upgrade = UpgradeKind;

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
    // The upgrade button would accept a press in normal mode: affordable, below this bridge's
    // maximum and the team's area not done (the scripted player ignores the tutorial's holds).
    static bool CanBuy(Upgrade upgrade, WorkerColor color);
    // The button's handler on the canvas: nothing when the balance is short or the level at
    // the handler's limit; otherwise pays (not counted toward the level-up progress), raises
    // the level with its side effects, reports and refreshes the panel. True when bought.
    static bool Buy(Upgrade upgrade, WorkerColor color);
    // "Gain", "Speed", "Worker_Number", "Power", "Critical".
    static const char* UpgradeName(Upgrade upgrade);

    // One tap on the lunch-break sandwich while its panel is shown: pays twice the money per
    // segment and eats 0.08 to 0.2 of it; the last bite hides the panel and sends the workers
    // back to work. False when no lunch break is shown.
    static bool TapLunchBreak();
    // What is left of the sandwich, 1 .. 0; back to 1 when a new break starts.
    static float SandwichLeft();
    // A finished team's screen: its claim button (the next team's small bonus, no ad). False
    // when no such screen is shown.
    static bool ClaimTeamDone();
    // The same screen's watch button (the next team's bigger bonus once the ad's reward
    // comes). False when no such screen is shown or no ad is ready.
    static bool WatchTeamDone();
    // The finished bridge's way to the next one. False while it is not on screen.
    static bool PressEnding();

    // The offers of the event column: the three double events, the flying gift, the ad double
    // cash.
    enum class Offer { Cash, Speed, Power, FlyingGift, AdCash };
    static constexpr std::array<Offer, 5> kOffers = {Offer::Cash, Offer::Speed, Offer::Power, Offer::FlyingGift,
                                                     Offer::AdCash};
    // "cash", "speed", "power", "gift", "ad cash".
    static const char* OfferName(Offer offer);
    // The offer's button is on screen.
    static bool OfferShown(Offer offer);
    // Presses the offer's button when it is on screen and takes presses: the boost screen or the
    // gift box opens, the ad double cash asks for its ad.
    static bool PressOffer(Offer offer);
    // On the open boost screen or gift box: its watch button, or its diamond button, when it
    // takes presses.
    static bool PressWatch();
    static bool PressDiamonds();
    // Closes the boost screen and the gift box, as their close controls do.
    static void DismissOffer();
    // Closes a full-screen ad once its close control shows; false while none can be closed.
    static bool CloseAd();
};

}  // namespace bw
