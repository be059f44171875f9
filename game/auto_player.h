#pragma once
// AutoPlayer: a simple scripted player for headless runs (--autoplay). Every half second of
// game time it buys the cheapest upgrade or decoration it can afford, as many as it can afford; during a
// lunch break it taps the sandwich away. It takes every offer of the event column as it
// appears (the double events, the flying gift, the ad double cash) by watching the ad, or
// with 10 diamonds, or never (offerChoice), and closes every full-screen ad once its close
// control shows. It prints a one-line progress now and then and a summary when the bridge is
// done, with the offers seen, taken and missed; with bridgesToBuild > 1 it then moves on to
// the next bridge (the balance carries over, as for a player), and after the last one (when
// quitWhenDone) asks the engine to stop. It ignores the tutorial's holds, unless
// followTutorialHand is set (--autoplay-tutorial): then, while the tutorial runs, it presses
// only the button the hand points at, and waits while the hand points at none. It presses the
// level-up button when it shows and closes the level-up popup (declining its ad) by its close
// button, and claims a finished team's bonus (the ad watcher watches for the bigger one).
//
//   GameObject* player = GameObject::Create("AutoPlayer");
//   DontDestroyOnLoad(player);
//   player->AddComponent<AutoPlayer>();

#include <array>
#include <string>

#include "engine/core/component.h"

namespace bw {

class AutoPlayer : public Component {
public:
    // How the player takes an offer: by watching its ad, with diamonds, or not at all.
    enum class OfferChoice { Watch, Diamonds, Never };
    // "watch", "diamonds", "never"; false for another word.
    static bool ParseOfferChoice(const std::string& text, OfferChoice& choice);

    // ---- set by whoever adds it ----
    float decisionInterval = 0.5f;   // game seconds between two looks at the upgrades
    float tapInterval = 0.15f;       // game seconds between two taps on the sandwich
    float progressInterval = 60.0f;  // game seconds between two progress lines
    bool quitWhenDone = true;
    int bridgesToBuild = 1;          // bridges built one after the other, from the first scene
    bool followTutorialHand = false; // while the tutorial runs, press only where the hand points
    OfferChoice offerChoice = OfferChoice::Watch;
    bool allowTracking = true;       // the consent question: "Allow all", else "Confirm choices" with both off
    bool buysUpgrades = true;        // false: another script chooses the purchases
    bool levelsUp = true;            // presses the level-up button when it shows and closes its
                                     // popup (false: another script answers the popups)

    // ---- kept (per bridge; bridgesBuilt and totalSeconds over the run) ----
    int bridgesBuilt = 0;
    float totalSeconds = 0.0f;
    int purchasesMade = 0;
    int decorationsBought = 0;         // of purchasesMade
    int lunchBreakTaps = 0;
    int handPresses = 0;               // buttons pressed where the tutorial's hand pointed
    float playSeconds = 0.0f;          // game time on bridge scenes in this run
    float waitSeconds = 0.0f;          // current stretch without a purchase
    float longestWaitSeconds = 0.0f;   // the longest such stretch
    float longestWaitEnd = 0.0f;       // playSeconds when it ended (or now, while it lasts)
    bool bridgeDone = false;
    float bridgeDoneSeconds = 0.0f;    // playSeconds when the bridge was done
    int offersSeen = 0;                // offers that appeared in the event column
    int offersTaken = 0;               // of those, taken (the ad's reward came, or diamonds paid)
    int offersWatched = 0;             // taken by watching an ad
    int adsClosed = 0;                 // full-screen ads closed (rewarded and interstitial)
    int levelUps = 0;                  // presses of the level-up button
    int endingPresses = 0;             // finished bridges left by the ending's button (over the run)

    // Offers seen and neither taken nor still on screen.
    int OffersMissed() const;

    // Buys the cheapest affordable upgrade; false when nothing is affordable.
    bool BuyCheapest();
    // Clicks the button under the tutorial hand's fingertip; false when the hand is hidden or
    // points at no button that takes a press.
    bool PressWhereHandPoints();
    // Answers the consent question by tapping one of its buttons; false when none is asked.
    bool AnswerConsent();
    // The progress line: percentage, balance, game time, purchases and the completion
    // tracker's RED, BLUE and YELLOW bars in percent.
    void PrintProgress() const;
    void PrintSummary() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "AutoPlayer"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;

private:
    void OnBridgeDone();
    void StartNextBridge();
    // Closes ads, notes offers coming and going and rewards arriving, and takes what it can.
    void PlayOffers();
    bool TakeOffer(int index);
    // Presses the level-up button when it shows; closes the level-up popup once it can.
    void LevelUp();

    bool waitingForNextBridge = false;
    const void* finishedBridge = nullptr;  // the segment manager of the bridge just finished
    float nextDecision = 0.0f;
    float nextTap = 0.0f;
    float nextProgress = 0.0f;
    std::array<bool, 5> offerShown{};   // by BridgePlayerActions::kOffers
    int awaitedOffer = -1;               // the offer whose ad reward is on its way
    int rewardsBefore = 0;               // the ad manager's dispatches when it was asked for
    float awaitedSince = 0.0f;           // playSeconds at the request
};

}  // namespace bw
