// BridgeGameManager: what finished work pays, the balance and the level-up progress, the
// level-up reward, diamonds, the owned shop entries and the team completion timers.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// The largest value a BigNumber holds: 999 in every group.
BigNumber LargestBigNumber() {
    BigNumber largest;
    largest.numbersList.fill(999);
    return largest;
}

// a + b, held at the largest value instead of wrapping past it.
BigNumber SaturatingAdd(const BigNumber& a, const BigNumber& b) {
    // The comparison is enough to detect a wrap: b is below the capacity, so a wrapped sum equals
    // a minus something positive and is strictly below a, while a sum that fits is at least a.
    const BigNumber sum = a + b;
    // A carry out of the top group is dropped, which leaves the sum below a.
    return sum < a ? LargestBigNumber() : sum;
}

}  // namespace

// ---- Payouts and the balance ----

BigNumber BridgeGameManager::SegmentPayout(float multiplier) const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) {
        return BigNumber();
    }
    BigNumber amount = data->GetMoneyPerSegmentReward() * multiplier;
    amount = amount * remoteConfigCoinModifier;
    // Each active flag doubles on its own, so they stack: finance manager plus a running cash
    // event pays 4 times the base, and all four flags pay 16 times.
    for (const bool doubles : {permanentDoubleCashBonusActive, financeManagerActive, doubleCashEventActive,
                               doubleCashAdActive}) {
        if (doubles) {
            amount = amount * 2.0f;
        }
    }
    return amount;
}

void BridgeGameManager::OnSegmentBuilt(const glm::vec3& workerPosition, float multiplier, bool show,
                                       float levelUpMultiplier) {
    // Worked out once, so the sum credited by AddCurrency and the one handed to the canvas are the
    // same even if a bonus flag changes later.
    const BigNumber amount = SegmentPayout(multiplier);

    BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (segments) {
        segments->GetLastRowGirder();
        segments->GetLastRowConcrete();
        segments->GetLastRowAsphalt();
    }

    AddCurrency(amount);

    BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    // Runs once: isFirstGirderDone is set here and saved, which keeps stateIndex from advancing
    // again with the next segment.
    if (tutorial && !tutorial->isTutorialDone && !tutorial->isFirstGirderDone && IsTutorialBridge()) {
        tutorial->followRedWorker = false;
        tutorial->isFirstGirderDone = true;
        tutorial->stateIndex += 1;
        Keys::SaveBool(Keys::TUTORIAL_CAM_FOLLOW, false);
        Keys::SaveBool(Keys::TUTORIAL_FIRST_GIRDER, true);
        Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial->stateIndex);
    }

    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->OnAddCurrencyFromMadeSegment(amount, workerPosition, show);
    }

    const BridgeDataManager* data = BridgeDataManager::instance;
    if (data && segments) {
        const int scale = data->GetPlayerLevelScale(BridgeIndex());
        float m = levelUpMultiplier;
        // Past twice the bridge's scale, progress slows to half. With scale 3 this starts at
        // player level 7.
        if (playerLevel > 2 * scale) {
            m *= 0.5f;
        }
        const int rows = segments->bridgeLength;
        // Segments of the whole bridge: one per row plus two layers of width times rows. With
        // length 10 and width 4 that is 10 + 80 = 90, so at scale 3 and multiplier 1 each segment
        // adds 3/90 and 30 segments fill a level, or 60 at the halved rate.
        const int segmentsPerRowAllLayers = rows + 2 * segments->bridgeWidth * rows;
        // A bridge without rows would divide by zero, so it adds no progress.
        if (segmentsPerRowAllLayers > 0) {
            levelUpCounterFloat += m * static_cast<float>(scale) / static_cast<float>(segmentsPerRowAllLayers);
        }
    }
}

void BridgeGameManager::AddCurrency(const BigNumber& amount) {
    currency = SaturatingAdd(currency, amount);
    // A running total of income that spending does not lower here. Level-ups are not decided by it
    // but by levelUpCounterFloat, so a credited reward cannot trigger another level.
    levelUpCounter = SaturatingAdd(levelUpCounter, amount);
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateCurrency(currency);
        canvas->RefreshUpgradePanels();
    }
}

// ---- Level up ----

BigNumber BridgeGameManager::LevelUpReward() const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) {
        return BigNumber();
    }
    // The level range of this bridge runs from its own table entry to the next one; the first
    // bridge starts at 0 instead.
    const int lo = levelIndex == 1 ? 0 : data->GetPlayerLevelScale(BridgeIndex());
    const int hi = data->GetPlayerLevelScale(levelIndex);
    float t = 0.0f;
    // Equal ends would divide by zero; t then stays 0 and the lower end of the reward range
    // applies.
    if (lo != hi) {
        t = std::clamp(static_cast<float>(playerLevel - lo) / static_cast<float>(hi - lo), 0.0f, 1.0f);
    }
    const BridgeDataManager::Vector2Int range = data->GetLevelUpRewardRange(BridgeIndex());
    // Example: levels 10 to 20, player level 15 and a range of 100 to 200 give t = 0.5 and k =
    // 150, so 150 base segment rewards, or 225 with the finance manager. The doublings of
    // SegmentPayout are not applied here.
    const float k = static_cast<float>(range.x) + static_cast<float>(range.y - range.x) * t;
    const BigNumber reward = data->GetMoneyPerSegmentReward() * k;
    return financeManagerActive ? reward * 1.5f : reward;
}

void BridgeGameManager::OnLevelUp() {
    if (levelUpCounterFloat < 1.0f) {
        return;
    }
    LevelUpWithoutCheck();
}

void BridgeGameManager::LevelUpWithoutCheck() {
    // Progress restarts at 0, so anything beyond 1 is not carried into the next level.
    levelUpCounterFloat = 0.0f;
    // Must come before playerLevel is raised, because LevelUpReward reads it and the reward
    // belongs to the level just completed.
    const BigNumber reward = LevelUpReward();
    AddCurrency(reward);
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->LevelUp(reward);
    }
    playerLevel += 1;
    SaveState();
}

// ---- Diamonds ----

void BridgeGameManager::RefreshDiamondDisplays() const {
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateDiamonds();
        canvas->UpdateOpenDiamondButtons();
    }
}

void BridgeGameManager::SubtractDiamonds(int amount) {
    // Callers compare the price with the balance first, as Buy and BuyTimeWarp do; here a price of
    // 50 against 30 diamonds simply leaves 0. With unlimited diamonds the price is ignored and the
    // balance is reset to the fixed count.
    diamonds = infiniteDiamonds ? kInfiniteDiamonds : std::max(0, diamonds - amount);
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateDiamonds();
    }
}

void BridgeGameManager::ClaimAdCounterReward() {
    // The counter is not tested here: the 10 diamonds are paid whatever it held, so the caller
    // decides when the claim is due.
    adRewardCounter = 0;
    diamonds += 10;
    RefreshDiamondDisplays();
    SaveState();
}

void BridgeGameManager::GrantDiamonds(int amount) {
    // Added in 64 bits because the int sum could overflow near the maximum; the clamp then brings
    // it back between 0 and the int limit.
    const int64_t total = static_cast<int64_t>(diamonds) + amount;
    diamonds = static_cast<int>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
    // The size of the pack decides, not the new balance: 999999 only adds diamonds, 1000000 also
    // unlocks unlimited diamonds and removes ads.
    if (amount > kInfiniteDiamondsThreshold) {
        noAds = true;
        infiniteDiamonds = true;
        if (AdManager* ads = AdManager::instance) {
            ads->DestroyBanner();
        }
    }
    RefreshDiamondDisplays();
    SaveState();
}

// ---- Owned entries ----

void BridgeGameManager::BuyFinanceManager() {
    // From here on SegmentPayout doubles and LevelUpReward pays 1.5 times.
    financeManagerActive = true;
    Keys::SaveBool(Keys::FINANCE_MANAGER_ACTIVE, true);
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateManagerIcons(financeManagerActive, constructionManagerActive);
        canvas->UpdateOpenPanelsAfterFinanceManagerPurchase();
    }
    Keys::Flush();
}

void BridgeGameManager::BuyConstructionManager() {
    // Bonuses started from now on last a minute longer, since StartBonus reads this flag; one
    // already running keeps its start time.
    constructionManagerActive = true;
    Keys::SaveBool(Keys::CONSTRUCTION_MANAGER_ACTIVE, true);
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        canvas->UpdateManagerIcons(financeManagerActive, constructionManagerActive);
        canvas->UpdateOpenPanelsAfterConstructionManagerPurchase();
    }
    Keys::Flush();
}

void BridgeGameManager::BuyPermanentDoubleCashBonus() {
    // Also makes ValidToShowDoubleCashAd return false, so the ad offer is no longer shown, though
    // an ad bonus still running keeps stacking in SegmentPayout.
    permanentDoubleCashBonusActive = true;
    Keys::SaveBool(Keys::SHOP_DOUBLE_CASH, true);
    Keys::Flush();
}

void BridgeGameManager::BuyNoAds() {
    noAds = true;
    if (AdManager* ads = AdManager::instance) {
        ads->DestroyBanner();
    }
    Keys::SaveBool(Keys::NO_ADS, true);
    Keys::Flush();
}

// ---- Team completion timers ----

float& BridgeGameManager::TeamRewardTimer(WorkerColor color) {
    // Returns a reference so that the caller can change the timer in place; a colour other than
    // blue or yellow yields the red one.
    switch (color) {
        case WorkerColor::BLUE: return blueTeamRewardTimer;
        case WorkerColor::YELLOW: return yellowTeamRewardTimer;
        default: return redTeamRewardTimer;
    }
}

float BridgeGameManager::RemainingTeamTime(WorkerColor color) const {
    // The colour's number indexes both arrays, so the enum must keep red, blue, yellow as 0, 1, 2.
    const int index = static_cast<int>(color);
    if (index < 0 || index > 2) {
        return 0.0f;
    }
    const float timers[3] = {redTeamRewardTimer, blueTeamRewardTimer, yellowTeamRewardTimer};
    // Lengths are in minutes, timers in seconds: 2 minutes with 30 seconds elapsed leaves 90. The
    // result is not held at 0 and turns negative once the timer passes the length.
    return currentTeamTimers[index] * 60.0f - timers[index];
}

float BridgeGameManager::RemainingRedTeamTime() const { return RemainingTeamTime(WorkerColor::RED); }
float BridgeGameManager::RemainingBlueTeamTime() const { return RemainingTeamTime(WorkerColor::BLUE); }
float BridgeGameManager::RemainingYellowTeamTime() const { return RemainingTeamTime(WorkerColor::YELLOW); }

}  // namespace bw
