#pragma once
// BridgeDecorationButton: one decoration's entry in the decoration panel's list. The canvas
// copies the entry template into the list for every decoration and calls Init with its index.
// While the panel is open the entry shows, every frame, one of three buttons: buy (affordable),
// the greyed buy button (too dear now) or take for free; a bought or locked decoration shows
// none. A locked entry stands at half opacity, refuses touches and tells how much of the bridge
// must be built to unlock it. A purchase is saved per bridge and revealed by the canvas's
// StartUpgradeCounter 1, 3, 5 ... seconds later, counted while the panel is closed.
//
//   BridgeDecorationButton* entry = copy->GetComponent<BridgeDecorationButton>();
//   entry->Init(3);
//   entry->OnButtonClick();   // what the buy and free buttons do

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace bw {

class UiCanvasGroup;

class BridgeDecorationButton : public Component {
public:
    // ---- set by the scene (the entry template) ----
    GameObject* upgradeNormal = nullptr;    // buttons
    GameObject* upgradeInactive = nullptr;
    GameObject* upgradeFree = nullptr;
    GameObject* upgradeNormalText = nullptr;    // labels: the price on the two buy buttons
    GameObject* upgradeInactiveText = nullptr;
    GameObject* titleText = nullptr;
    GameObject* subtitleText = nullptr;
    GameObject* upgradeIcon = nullptr;      // picture

    // ---- kept ----
    int buttonIndex = 0;
    bool upgradeBought = false;
    bool upgradeUnlocked = false;
    UiCanvasGroup* canvasGroup = nullptr;   // the entry's own group, taken at creation
    std::string subtitleString;             // what subtitleText shows

    // One flag per decoration of the running bridge (the canvas sizes it at its start). Written
    // through the calls below, which count the changes: the canvas asks every frame whether
    // anything was bought since it last looked.
    static const std::vector<bool>& UpgradesBought() { return upgradesBought; }
    static void ResetUpgradesBought(size_t count) {
        upgradesBought.assign(count, false);
        ++upgradesBoughtChanges;
    }
    static void SetUpgradeBought(int index, bool bought) {
        if (index >= 0 && static_cast<size_t>(index) < upgradesBought.size() && upgradesBought[index] != bought) {
            upgradesBought[index] = bought;
            ++upgradesBoughtChanges;
        }
    }
    static uint64_t UpgradesBoughtChanges() { return upgradesBoughtChanges; }
    // Decorations bought and not revealed yet (the canvas sets it to 0 at its start).
    static inline int upgradeQueue = 0;

    // ---- called by the canvas ----

    // Binds the buttons, fills the icon, the title and the prices of decoration buttonIndex.
    void Init(int index);
    // The buy and free buttons: pays (unless free), saves, and starts the reveal.
    void OnButtonClick();
    // The per-frame state: which button shows, the subtitle and the opacity.
    void Refresh();

    // The unlock percentage of the subtitle: how much of the bridge is built once the asphalt
    // reaches layer, in whole percent (integer arithmetic, the quotient truncated).
    static int UnlockPercentage(int layer, int bridgeWidth, int totalCubes);
    // A text of the entry from the table (14 unlocked, 109 built to unlock, 113 bought).
    static std::string DecorationText(int id);
    // The title of a decoration: its localized text, and the name's last digit when it has one.
    static std::string Title(const std::string& name, int localizationId);

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeDecorationButton"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;

private:
    int normalHandlerId = -1;  // the click handlers Init added
    int freeHandlerId = -1;
    static inline std::vector<bool> upgradesBought;
    static inline uint64_t upgradesBoughtChanges = 0;
};

}  // namespace bw
