#pragma once
// BridgeTutorialManager: the guided first bridge. A numbered step machine that points a pulsing
// hand at the RED tab and its worker button, has the camera follow the first RED worker until
// the first girder is built, then opens the BLUE team with a gift of 540 and, once the first row
// is ready for asphalt, the YELLOW team with a gift of 2000. Buying the first YELLOW worker ends
// it for good. Runs only on "Park Bridge" and "M_Bridge".
//
//   step  each frame                                            left by
//   0     hand on the RED tab, BLUE and YELLOW tabs hidden      the RED tab opened
//   1     hand on the RED worker button while the tab is open   the first RED worker bought
//   2     the camera follows that worker, hand under the hint   the first girder built
//   3     BLUE tab shown, hand on it, the gift of 540           the BLUE tab opened
//   4     hand on the BLUE worker button                        the first BLUE worker bought
//   5     once row 9 is ready: YELLOW tab, hand, gift of 2000   the YELLOW tab opened
//   6     hand on the YELLOW worker button                      the first YELLOW worker bought
//
// Some steps are advanced by other components (tab presses and worker purchases in the upgrade
// panel, the first built segment in the game state); the progress is saved under the TUTORIAL_
// keys so that a restart resumes where it stopped.

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace bw {

class BridgeTutorialManager : public Component {
public:
    // ---- set by the scene ----
    GameObject* redWorkerTab = nullptr;  // the team tab buttons
    GameObject* blueWorkerTab = nullptr;
    GameObject* yellowWorkerTab = nullptr;
    GameObject* redWorkerUpgradeButton = nullptr;  // the teams' worker-number buttons
    GameObject* blueWorkerUpgradeButton = nullptr;
    GameObject* yellowWorkerUpgradeButton = nullptr;
    glm::vec4 tutorialTabHighlightRed{1.0f, 0.42f, 0.36f, 1.0f};  // tints of the tab pointed at
    glm::vec4 tutorialTabHighlightBlue{0.40f, 0.62f, 1.0f, 1.0f};
    glm::vec4 tutorialTabHighlightYellow{1.0f, 0.86f, 0.34f, 1.0f};

    // ---- kept (saved under the TUTORIAL_ keys) ----
    int stateIndex = 0;
    bool isTutorialDone = false;
    bool isFirstGirderDone = false;
    bool isFirstRowDone = false;
    bool isRedWorkerBought = false;
    bool isBlueWorkerBought = false;
    bool isYellowWorkerBought = false;
    bool followRedWorker = false;

    // ---- kept, not saved ----
    bool isCamFollowFlagDone = false;  // the camera follow was set up in this scene
    // The player is being asked to buy a BLUE resp. YELLOW worker: the upgrade panel holds
    // the other upgrade buttons back meanwhile.
    bool timeToBuyBlue = false;
    bool timeToBuyYellow = false;
    bool isBlueMoneyAdded = false;  // the gifts granted in this scene
    bool isYellowMoneyAdded = false;

    // The gifts that open the BLUE and YELLOW teams.
    static constexpr int kBlueGift = 540;
    static constexpr int kYellowGift = 2000;
    // The row whose girders and concrete open the YELLOW team.
    static constexpr int kFirstRow = 9;
    // The hand stands this far (canvas units) below the tap hint while the camera follows.
    static constexpr float kHandBelowHint = 50.0f;
    // The followed worker is brought into the band between the upgrade panel and the top bar
    // when it starts outside its inner part (this share of the band off each edge), at this
    // share of the band's height.
    static constexpr float kWorkerBandMargin = 0.1f;
    static constexpr float kWorkerBandPlace = 0.25f;

    // The tutorial of the running bridge scene, or null.
    static inline BridgeTutorialManager* instance = nullptr;

    // ---- called by other components ----

    // True while the tutorial runs: not done, on "Park Bridge" or "M_Bridge".
    bool IsRunning() const;
    // Shows or hides the tab button of every tab whose lower-cased name contains tabName.
    static void TurnTab(const std::string& tabName, bool turnOn);
    // True when some tab whose lower-cased name contains tabName shows its content panel.
    static bool CheckIfTabIsActive(const std::string& tabName);
    // The first time such a tab is seen open, its canvas flag is set, the step advances and the
    // tab key is saved.
    void CheckIfTabIsActivatedTutorial(const std::string& tabName);
    // The pulsing hand over a canvas point (canvas units, origin lower-left); scale
    // 1 + (1 − p) × 0.06 with p the ping-pong of time × 3 over 2.5.
    void HandShow(glm::vec2 canvasPoint);
    void HandHide();
    // The screen point (pixels, origin bottom-left) the shown hand points at; false when the
    // hand is hidden.
    static bool HandTarget(glm::vec2& screenPoint);
    // The hand's scale at game time t.
    static float HandScale(float t);
    void HighlightRedWorkerTab();
    void HighlightBlueWorkerTab();
    void HighlightYellowWorkerTab();
    void HighlightRedWorker();
    void HighlightBlueWorker();
    void HighlightYellowWorker();
    // Once per scene: the camera follows the first worker of the workers list, at the offset it
    // has from it now, and the tap hint shows.
    void CamFollowRedWorker();
    // stateIndex += 1, saved.
    void AdvanceState();

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeTutorialManager"; }
    void Reflect(FieldVisitor& visitor) override;
    // Becomes instance and loads the saved progress.
    void Awake() override;
    // Shows the tab buttons the progress allows.
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HighlightTab(GameObject* tab, const glm::vec4& color);
    void HighlightButton(GameObject* button);
    // Back to its own scale and colour once the hand has moved on from it.
    void ResetTab(GameObject* tab);
    void GrantGift(bool& granted, int amount);
    glm::vec3 OffsetIntoView(const GameObject& worker) const;
    void StepFollowWorker();
    void StepOpenBlue();
    void StepOpenYellow();

    bool enabledOnce = false;
    // The tabs' own colours, taken before the first highlight.
    struct TabColour {
        GameObject* tab = nullptr;
        glm::vec4 colour{1.0f};
    };
    std::vector<TabColour> tabColours;
};

}  // namespace bw
