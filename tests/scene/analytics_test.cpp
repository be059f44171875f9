// The analytics facade: the names it composes from the bridge and its arguments, and what it
// hands the current adapter (nothing while the player has analytics off).

#include <gmock/gmock.h>

#include "services/ad_manager.h"
#include "services/analytics.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// An adapter that keeps what it is sent.
struct RecordingAdapter : AnalyticsAdapter {
    // Each call appends its name but overwrites the parameters, so names is the whole history in
    // order while lastParameters describes the latest call alone.
    void Send(std::string_view name, const AnalyticsParameters& parameters) override {
        names.emplace_back(name);
        lastParameters = parameters;
    }
    std::vector<std::string> names;
    AnalyticsParameters lastParameters;
};

class AnalyticsFacade : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        AnalyticsAdapter::SetCurrent(&adapter);
        LoadBridge(1);
        Frame();
        // The adapter is already current while the bridge loads and the first frame runs. Whatever
        // they send is dropped here, so that tests can compare the complete list of names.
        adapter.names.clear();
    }
    void TearDown() override {
        // The adapter is a member of this fixture, so the global pointer to it is cleared before
        // the base teardown and before the member is destroyed.
        AnalyticsAdapter::SetCurrent(nullptr);
        GameSceneTest::TearDown();
    }
    RecordingAdapter adapter;
};

TEST_F(AnalyticsFacade, ComposesEachNameFromTheBridgeAndItsArguments) {
    game().playerLevel = 12;
    // The entries of a braced list are evaluated from first to last, so building this table also
    // makes the calls in table order. The player level must be set before it, because OnLevelUp
    // reads it when called.
    const std::pair<std::string, const char*> cases[] = {
        {Analytics::OnUpgrade("Red", "Power", 1), "Upgrades:Park Bridge:Red:Power"},
        {Analytics::OnUpgrade("Red", "Power", 40), "Upgrades:Park Bridge:Red:Power"},
        {Analytics::OnClickUI("Locations"), "OnClickUI:Park Bridge:Locations"},
        {Analytics::OnBuyDecoration("Bench"), "BuyDecoration:Park Bridge:Bench"},
        {Analytics::OnLevelUp(), "LevelUp:Level 12"},
        {Analytics::OnConstructionComplete50(), "Construction:Park Bridge:50_percent"},
        {Analytics::OnAdClick(AdType::EventSpeed), "Ads:EventSpeed:Click"},
        {Analytics::OnAdGetReward(AdType::Unpaused), "Ads:Unpaused:GetReward"},
        {Analytics::OnAdShow(AdType::Unpaused), "Ads:Unpaused:Show"},
        {Analytics::OnAdReject(AdType::DailyReward), "Ads:DailyReward:Reject"},
        {Analytics::OnDiamondPurchase(DiamondPurchaseType::SpeedBoost), "DiamondPurchase:SpeedBoost"},
    };
    std::vector<std::string> expected;
    for (const auto& [composed, name] : cases) {
        EXPECT_EQ(composed, name);
        expected.push_back(name);
    }
    EXPECT_EQ(adapter.names, expected) << "each one delivered, in order";
}

TEST_F(AnalyticsFacade, ARewardDispatchSendsParametersWithoutAName) {
    // The return value is the parameters as JSON text, while the adapter gets them as key and
    // value pairs; both forms are checked.
    EXPECT_EQ(Analytics::OnRewardVideoShown("EventCash"), R"({"reward_type":"EventCash"})");
    EXPECT_THAT(adapter.names, ElementsAre(""));
    EXPECT_THAT(adapter.lastParameters, ElementsAre(Pair("reward_type", "EventCash")));
}

TEST_F(AnalyticsFacade, TheEmptyHooksSendNothing) {
    Analytics::Init();
    Analytics::OnUnpause();
    Analytics::LevelStart();
    Analytics::OnFactoryUnlocked(3);
    Analytics::OnFirstLevelStart();
    Analytics::OnLevelComplete();
    EXPECT_TRUE(adapter.names.empty());
}

TEST_F(AnalyticsFacade, WithAnalyticsOffNothingReachesTheAdapterButTheLogStillHasIt) {
    game().analyticsActive = false;
    // Clearing the log first means that the text found below can only come from the calls in this
    // test.
    Log::ClearRecent();
    Analytics::OnClickUI("Decorations");
    Analytics::OnRewardVideoShown("AdCash");
    EXPECT_TRUE(adapter.names.empty());
    EXPECT_TRUE(Log::RecentContains("OnClickUI:Park Bridge:Decorations"));
}

TEST_F(AnalyticsFacade, TheLevelUpButtonReportsTheNewLevelAndTheAdClick) {
    game().levelUpCounterFloat = 1.0f;
    // Read before the press, which raises it: from level 4 the adapter gets "LevelUp:Level 5"
    // first and the ad click second.
    const int level = game().playerLevel;
    canvas().OnLevelUpButtonPressed();
    EXPECT_THAT(adapter.names,
                ElementsAre("LevelUp:Level " + std::to_string(level + 1), "Ads:LevelUp:Click"));
}

}  // namespace
}  // namespace bw::testing
