#pragma once
// BridgeTutorialManager: the guided first bridge. This part holds the saved tutorial progress
// that the game state reads and writes (the step, the done flag and the milestones), loaded at
// creation, and the two requests the upgrade panel reads (time to buy a BLUE or YELLOW worker). The step machine with its hand pointer, tabs and camera follow arrives with the
// world subsystem.

#include "engine/core/component.h"

namespace bw {

class BridgeTutorialManager : public Component {
public:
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
    // The player is being asked to buy a BLUE resp. YELLOW worker: the upgrade panel holds
    // the other upgrade buttons back meanwhile.
    bool timeToBuyBlue = false;
    bool timeToBuyYellow = false;

    // The tutorial of the running bridge scene, or null.
    static inline BridgeTutorialManager* instance = nullptr;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeTutorialManager"; }
    // Becomes instance and loads the saved progress.
    void Awake() override;
    // While the tutorial runs on a tutorial bridge: the row check for asphalt on row 9.
    void Update() override;
    void OnDestroy() override;
};

}  // namespace bw
