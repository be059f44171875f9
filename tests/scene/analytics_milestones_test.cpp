// The value milestones: impression revenue, eCPM and impression counts from the ad network's
// revenue events, and play time by the minute. Each milestone is reported once per
// installation to every outside service and its flag stored.

#include <gmock/gmock.h>

#include "services/attribution_id_constants.h"
#include "services/impression_achivements.h"
#include "services/playtime_achivements.h"
#include "tests/scene/maker_sdk_fixture.h"

namespace bw::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// Feeds ad revenue and seconds of play into the two trackers and reads back, service by service,
// the events that were sent. Counters and reached flags go into the store, which outlives the
// trackers, so a milestone stays reached after a restart. Most tests call the trackers directly;
// one lets the house network show an ad, to prove that its revenue arrives. The trackers need a
// frame after they are created before they are used.
class Milestones : public MakerSdkTest {
protected:
    void SetUp() override {
        MakerSdkTest::SetUp();
        GameObject* object = GameObject::Create("Trackers");
        impressions = object->AddComponent<ImpressionAchivements>();
        playtime = object->AddComponent<PlaytimeAchivements>();
        Frame();
    }

    void Rewarded(double revenue) { impressions->RewardHandle("rewarded", {revenue, "house", "rewarded"}); }
    void Interstitial(double revenue) { impressions->InterHandle("interstitial", {revenue, "house", "interstitial"}); }
    // Seconds of play, one a frame.
    void Play(int seconds) {
        // The steps are of one second because a minute only counts when the total lands exactly on
        // it; longer steps could jump over it.
        for (int i = 0; i < seconds; ++i) playtime->Advance(1.0f);
    }

    ImpressionAchivements* impressions = nullptr;
    PlaytimeAchivements* playtime = nullptr;
};

TEST_F(Milestones, NamesFollowTheTableAndTheAttributionNamesInOrder) {
    std::vector<std::string> names;
    for (const ImpressionAchivement& achivement : impressions->Achivements) {
        names.push_back(ImpressionAchivements::MilestoneName(achivement));
    }
    // Compares order as well as text, so a milestone added to one list must stand at the same
    // place in the other.
    EXPECT_THAT(names, ElementsAreArray(AttributionIdConstants::EventTokensForOther));
    EXPECT_EQ(names[0], "ad_revenue_05_usd") << "the decimal point goes for revenue";
    EXPECT_EQ(names[8], "ecpm_5_usd");
}

TEST_F(Milestones, AFirstRewardedImpressionOfSixtyCentsReachesRevenueOneImpressionAndEveryEcpmMilestone) {
    Rewarded(0.6);

    // One impression of 0.6 USD is an eCPM of 0.6 / 1 x 1000 = 600, above each eCPM threshold up
    // to 100. The revenue passes 0.5 but not 1.
    const std::vector<std::string> reached = {"ad_revenue_05_usd", "ecpm_5_usd",   "ecpm_15_usd",  "ecpm_25_usd",
                                              "ecpm_35_usd",       "ecpm_45_usd",  "ecpm_65_usd",  "ecpm_85_usd",
                                              "ecpm_100_usd",      "ad_impressions_1"};
    std::vector<std::string> expectedEvents = {"ad_impression_mediation", "ad_reward"};
    expectedEvents.insert(expectedEvents.end(), reached.begin(), reached.end());
    // The order counts: the two events of the impression itself come first, then the milestones as
    // the table lists them.
    EXPECT_THAT(Names("event_analytics"), ElementsAreArray(expectedEvents));
    EXPECT_THAT(Names("attribution"), ElementsAreArray(reached));
    EXPECT_THAT(Names("game_analytics"), ElementsAreArray({"ad_impressions_1"}));
    EXPECT_EQ(Names("social").size(), reached.size());

    // Stored flags: the numbers of the reached ones are 1, the others 0.
    for (const ImpressionAchivement& achivement : impressions->Achivements) {
        const bool isReached = std::find(reached.begin(), reached.end(), ImpressionAchivements::MilestoneName(achivement)) != reached.end();
        EXPECT_EQ(achivement.Achived, isReached) << ImpressionAchivements::MilestoneName(achivement);
        EXPECT_EQ(store.GetInt("impressionAchivement_" + std::to_string(achivement.NumberOfAchivement)), isReached ? 1 : 0);
    }
    EXPECT_EQ(store.GetInt("userRewardedImpressions"), 1);
    EXPECT_FLOAT_EQ(store.GetFloat("userRewardedECPM"), 600.0f);
    // The third event is the first milestone, after the two impression events. Its value is the
    // threshold reached, 0.5, while the impression event carries the real 0.6.
    const nlohmann::json revenueEvent = Lines("event_analytics")[2];
    EXPECT_EQ(revenueEvent["parameters"], (nlohmann::json{{"currency", "USD"}, {"value", "0.5"}}));
    const nlohmann::json impression = Lines("event_analytics")[0]["parameters"];
    EXPECT_EQ(impression["ad_format"], "rewarded video");
    EXPECT_EQ(impression["value"], "0.6");
}

TEST_F(Milestones, EachMilestoneFiresOncePerInstallation) {
    Rewarded(0.6);
    // Revenue is summed over both formats, so 0.6 + 0.6 passes 1 USD. The impressions are counted
    // for each format separately.
    Interstitial(0.6);
    const auto countOf = [this](const std::string& name) {
        const std::vector<std::string> names = Names("attribution");
        return std::count(names.begin(), names.end(), name);
    };
    EXPECT_EQ(countOf("ecpm_5_usd"), 1);
    EXPECT_EQ(countOf("ad_revenue_1_usd"), 1) << "1.2 USD in all";
    EXPECT_EQ(countOf("ad_impressions_1"), 1);
    EXPECT_EQ(store.GetInt("userInterImpressions"), 1);

    // The next start reads the flags back: nothing fires again.
    Destroy(impressions->gameObject());
    Frame();
    GameObject* object = GameObject::Create("Again");
    auto* again = object->AddComponent<ImpressionAchivements>();
    Frame();
    EXPECT_EQ(again->userRewardedImpressions, 1);
    const size_t before = Names("attribution").size();
    // With the count back at 1 this is the second impression, which still meets the milestones for
    // one impression; only the stored flags keep them quiet.
    again->RewardHandle("rewarded", {0.01, "house", "rewarded"});
    EXPECT_EQ(Names("attribution").size(), before);
}

TEST_F(Milestones, TheHouseNetworksConfiguredRevenueReachesTheTracker) {
    house().settings.rewarded.revenue = 0.6;
    MakeRewardedAdReady();
    // Shows the ad on the network itself, so the revenue takes the real way to the tracker, not
    // the shortcut of the fixture's helper.
    house().Show(AdFormat::Rewarded);
    Frames(3);
    EXPECT_EQ(impressions->userRewardedImpressions, 1);
    EXPECT_THAT(Names("attribution"), Contains("ad_revenue_05_usd"));
    EXPECT_THAT(Names("game_analytics"), ElementsAreArray({"ad_impressions_1"}))
        << "the design event; the service hears the revenue itself only once it was started";
}

TEST_F(Milestones, ThePlayTimeMilestoneOfFiveMinutesFiresWhenTheSixthMinuteCompletes) {
    // At 300 seconds the fifth minute is reported but its milestone is not. That comes with the
    // next full minute, at 360 seconds.
    Play(5 * 60);
    EXPECT_THAT(Names("event_analytics"), Not(Contains("PlayTime_5")));
    EXPECT_EQ(playtime->minutesReported, 5);
    Play(59);
    EXPECT_THAT(Names("event_analytics"), Not(Contains("PlayTime_5")));
    Play(1);
    EXPECT_THAT(Names("event_analytics"), Contains("PlayTime_5"));
    EXPECT_THAT(Names("attribution"), ElementsAreArray({"playtime_5"}));
    EXPECT_EQ(store.GetInt("playTimeAchivements_5"), 1);
    Play(5 * 60);
    EXPECT_THAT(Names("attribution"), ElementsAreArray({"playtime_5", "playtime_10"})) << "at the eleventh minute";
    // The total is stored as text, in seconds: 300 + 59 + 1 + 300 = 660, the eleventh minute.
    EXPECT_EQ(store.GetString("playTime"), "660");
}

TEST_F(Milestones, EveryMinuteUpdatesTheProfileAndAFrameAcrossAMinuteSkipsIt) {
    Rewarded(0.01);
    Rewarded(0.01);
    Play(59);
    playtime->Advance(2.0f);  // 59 -> 61: the first minute is never "completed"
    EXPECT_EQ(playtime->minutesReported, 0);
    // From 61 seconds this reaches 120, the second full minute but the first to be reported, so
    // the count of reports is 1.
    Play(59);
    EXPECT_EQ(playtime->minutesReported, 1);
    const std::vector<nlohmann::json> profiles = Lines("app_metrics");
    ASSERT_FALSE(profiles.empty());
    EXPECT_EQ(profiles.back()["name"], "user_profile");
    // The play time is the real number of minutes, 2, not the number of reports. The density is
    // impressions per minute: 2 / 2 = 1.
    EXPECT_EQ(profiles.back()["parameters"], (nlohmann::json{{"PlayTime", "2"}, {"Rewarded Density", "1"}}));
}

TEST_F(Milestones, PlayTimeEventsComeEveryTwentyFiveMinutesUpToOneHundred) {
    // 125 minutes is the next multiple of 25 after 100, and no event is expected for it.
    Play(125 * 60);
    std::vector<std::string> every25;
    for (const std::string& name : Names("event_analytics")) {
        // Keeps names that begin with the colon form; the milestones from the test above are
        // written with an underscore, as PlayTime_5, and drop out.
        if (name.rfind("PlayTime:", 0) == 0) every25.push_back(name);
    }
    EXPECT_THAT(every25, ElementsAreArray({"PlayTime:25minutes", "PlayTime:50minutes", "PlayTime:75minutes",
                                           "PlayTime:100minutes"}));
}

}  // namespace
}  // namespace bw::testing
