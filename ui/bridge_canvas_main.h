#pragma once
// BridgeCanvasMain: the screen of a bridge scene. This part holds what the game state calls:
// the balance and diamond texts, the location list behind passive income, the floating amount
// of a payout, the team medals, the reward popups' amounts (the level-up and offline popups
// credit their amount when they open), the event-button row and the panels the game checks.
// Labels, animations, the upgrade panel, the shop and every other screen arrive with the
// interface subsystem.

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "construction/worker_types.h"
#include "core/big_number.h"
#include "engine/component.h"

namespace bw {

class BridgeCanvasMain : public Component {
public:
    // One bridge of the location picker, in bridge order.
    struct LocationItem {
        std::string locationItemName;                  // the bridge whose percentage it shows
        GameObject* locationStatusCompleted = nullptr;  // shown once that bridge is finished
    };

    // What the last payout asked to show rising from a built segment.
    struct FloatingAmount {
        BigNumber amount;
        glm::vec3 position{0.0f};
    };

    // ---- set by the scene ----
    // The panels that block the tap speed-up (and the camera) while shown.
    GameObject* settingsPanel = nullptr;
    GameObject* decorationPanel = nullptr;
    GameObject* breakTimePanel = nullptr;
    GameObject* locationPickerPanel = nullptr;
    // Reward popups.
    GameObject* levelUpPanel = nullptr;
    GameObject* offlinePanel = nullptr;
    GameObject* giftboxActivationPanel = nullptr;
    // The event-button row: offers, running-event indicators and bought-boost indicators. The
    // game moves a new offer or indicator to the first place of its row.
    GameObject* eventCash = nullptr;
    GameObject* eventSpeed = nullptr;
    GameObject* eventPower = nullptr;
    GameObject* eventCashActive = nullptr;
    GameObject* eventSpeedActive = nullptr;
    GameObject* eventPowerActive = nullptr;
    GameObject* eventBoughtSpeedBonus = nullptr;
    GameObject* eventBoughtPowerBonus = nullptr;
    // The picture covering the screen that shows the particle camera's image (a UiRawImage;
    // the camera controller sets it up).
    GameObject* particleEffectLayer = nullptr;
    // The tap marker the game manager copies at every tap on the scene.
    GameObject* clickFeedbackTemplate = nullptr;
    std::vector<LocationItem> locationItems;

    // ---- kept ----
    std::string cashCurrentText;      // the balance, short form
    std::string diamondsCurrentText;  // the diamonds in decimal, "∞" above 10000000
    BigNumber levelUpScreenAmountCurrency;
    BigNumber unpausedScreenAmount;
    BigNumber flyingCashReward;
    FloatingAmount lastFloatingAmount;
    int floatingAmountCount = 0;                  // payouts shown rising from a segment
    std::array<bool, 3> teamMedalComplete{};      // by WorkerColor: that colour's time ran out
    bool financeManagerIconOwned = false;
    bool constructionManagerIconOwned = false;
    int upgradePanelRefreshCount = 0;

    // The canvas of the running bridge scene, or null.
    static inline BridgeCanvasMain* instance = nullptr;

    // ---- called by other components ----

    // The balance label shows the balance in short form.
    void UpdateCurrency(const BigNumber& balance);
    // The diamond label shows the game manager's diamonds.
    void UpdateDiamonds();
    // Refreshes the diamond buttons of the open popups (none exist yet).
    void UpdateOpenDiamondButtons();
    // Refreshes each location's completed marker from the bridges' saved percentages.
    void CheckLocations(bool fromButton);
    // True when location k's completed marker is shown (it then pays passive income).
    bool IsLocationCompleted(size_t k) const;
    // A payout at a built segment: recorded as the floating amount when show is true.
    void OnAddCurrencyFromMadeSegment(const BigNumber& amount, const glm::vec3& position, bool show);
    // That colour's completion time ran out: logs "UPDATE: " + the colour's name.
    void UpdateTeamCompletionMedal(WorkerColor color);
    // Opens the level-up popup with the reward and credits it once more.
    void LevelUp(const BigNumber& amount);
    // Opens the offline popup with the reward and credits it.
    void OnUnpause(const BigNumber& amount);
    // Refreshes the upgrade buttons after a payment or purchase.
    void RefreshUpgradePanels();
    // The top bar's manager icons show which managers are owned.
    void UpdateManagerIcons(bool financeOwned, bool constructionOwned);
    // The first shown of the offline, gift-box and level-up popups gets the finance manager's
    // extra half of its amount at once.
    void UpdateOpenPanelsAfterFinanceManagerPurchase();
    // The boost screen's duration animation (arrives with the interface).
    void UpdateOpenPanelsAfterConstructionManagerPurchase();

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeCanvasMain"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bw
