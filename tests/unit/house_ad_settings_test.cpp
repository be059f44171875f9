// The house-ad network's settings file: every field read, wrong ones reported by file and
// field (never by value) with their defaults kept, and the identifiers' shapes.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "services/adapters/house_ad_settings.h"

namespace bw {
namespace {

using ::testing::HasSubstr;

// A well-formed ad unit identifier: 16 lowercase hex digits.
constexpr const char* kUnit = "0123456789abcdef";

TEST(HouseAdSettings, AnEmptyObjectGivesTheDefaultsWithoutProblems) {
    std::vector<std::string> problems;
    const HouseAdSettings settings = HouseAdSettings::Parse("{}", "house_ads.json", &problems);
    EXPECT_TRUE(problems.empty());
    const HouseAdSettings defaults;
    // Compared with a default-constructed object, so this default can change without touching the
    // test; the ones written out below are fixed here.
    EXPECT_FLOAT_EQ(settings.rewarded.loadSeconds, defaults.rewarded.loadSeconds);
    EXPECT_FLOAT_EQ(settings.rewarded.fillRate, 1.0f);
    EXPECT_FLOAT_EQ(settings.interstitial.countdownSeconds, 3.0f);
    EXPECT_EQ(settings.failureCodes, std::vector<int>{204});
    EXPECT_TRUE(settings.rewardedAdUnit.empty()) << "identifiers are configuration only";
}

TEST(HouseAdSettings, EveryFieldIsRead) {
    // 86 characters is the length an SDK key must have; the tests below refuse 85.
    const std::string key(86, 'K');
    // The raw string is closed and reopened around the key, since nothing is substituted inside
    // it.
    const std::string text = R"({
        "sdkKey": ")" + key + R"(",
        "adUnits": {"banner": "aaaaaaaaaaaaaaaa", "interstitial": "bbbbbbbbbbbbbbbb", "rewarded": "0123456789abcdef"},
        "initializeSeconds": 2,
        "rewarded": {"loadSeconds": -1, "fillRate": 0.25, "displayFailureRate": 0.5, "countdownSeconds": 15, "revenue": 0.02},
        "interstitial": {"loadSeconds": 4, "fillRate": 0, "countdownSeconds": 0},
        "banner": {"revenue": 0.001},
        "failureCodes": [-1009, 204, -1001],
        "displayFailureCode": -7,
        "rewardDelaySeconds": 3
    })";
    std::vector<std::string> problems;
    const HouseAdSettings s = HouseAdSettings::Parse(text, "house_ads.json", &problems);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(s.sdkKey, key);
    EXPECT_EQ(s.bannerAdUnit, "aaaaaaaaaaaaaaaa");
    EXPECT_EQ(s.interstitialAdUnit, "bbbbbbbbbbbbbbbb");
    EXPECT_EQ(s.rewardedAdUnit, kUnit);
    EXPECT_FLOAT_EQ(s.initializeSeconds, 2.0f);
    // A negative value is accepted for this field, whereas a negative countdown or reward delay is
    // reported as wrong.
    EXPECT_FLOAT_EQ(s.rewarded.loadSeconds, -1.0f) << "a load that never answers";
    EXPECT_FLOAT_EQ(s.rewarded.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(s.rewarded.displayFailureRate, 0.5f);
    EXPECT_FLOAT_EQ(s.rewarded.countdownSeconds, 15.0f);
    EXPECT_DOUBLE_EQ(s.rewarded.revenue, 0.02);
    EXPECT_FLOAT_EQ(s.interstitial.loadSeconds, 4.0f);
    // Zero is a real setting. It must not be taken for a missing field and replaced by the default
    // of 1.
    EXPECT_FLOAT_EQ(s.interstitial.fillRate, 0.0f);
    EXPECT_FLOAT_EQ(s.interstitial.countdownSeconds, 0.0f);
    EXPECT_DOUBLE_EQ(s.bannerRevenue, 0.001);
    // The codes keep the order of the file.
    EXPECT_EQ(s.failureCodes, (std::vector<int>{-1009, 204, -1001}));
    EXPECT_EQ(s.displayFailureCode, -7);
    EXPECT_FLOAT_EQ(s.rewardDelaySeconds, 3.0f);
}

TEST(HouseAdSettings, AWrongFieldIsReportedByItsNameAndKeepsItsDefault) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The cases cover a number out of range, a wrong type, a section that is not an object, and
    // lists that are empty or mixed. One bad element rejects the whole list: [204, "x"] does not
    // become [204].
    const Case cases[] = {
        {R"({"rewarded": {"fillRate": 1.5}})", "rewarded.fillRate"},
        {R"({"rewarded": {"fillRate": "all"}})", "rewarded.fillRate"},
        {R"({"interstitial": {"countdownSeconds": -3}})", "interstitial.countdownSeconds"},
        {R"({"interstitial": 3})", "interstitial"},
        {R"({"failureCodes": []})", "failureCodes"},
        {R"({"failureCodes": [204, "x"]})", "failureCodes"},
        {R"({"displayFailureCode": 1.5})", "displayFailureCode"},
        {R"({"rewardDelaySeconds": -1})", "rewardDelaySeconds"},
        {R"({"adUnits": ["0123456789abcdef"]})", "adUnits"},
        {R"({"banner": {"revenue": -1}})", "banner.revenue"},
    };
    const HouseAdSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        const HouseAdSettings s = HouseAdSettings::Parse(c.text, "house_ads.json", &problems);
        // Exactly one problem per mistake: a section of the wrong type is reported once, not again
        // for each field it should hold.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr("house_ads.json"));
        // The quotes are part of the match. Without them "interstitial" would also be found in a
        // message about "interstitial.countdownSeconds".
        EXPECT_THAT(problems[0], HasSubstr(std::string("\"") + c.field + "\""));
        // All four are checked after each case, whichever field was wrong, so a mistake in one
        // place must not disturb the others.
        EXPECT_FLOAT_EQ(s.rewarded.fillRate, defaults.rewarded.fillRate);
        EXPECT_FLOAT_EQ(s.interstitial.countdownSeconds, defaults.interstitial.countdownSeconds);
        EXPECT_EQ(s.failureCodes, defaults.failureCodes);
        EXPECT_FLOAT_EQ(s.rewardDelaySeconds, defaults.rewardDelaySeconds);
    }
}

TEST(HouseAdSettings, AMisshapenIdentifierIsLeftOutAndNeverRepeatedInTheMessage) {
    // One fault each: capital letters, 15 digits, 17 digits, and a letter past f.
    const char* wrong[] = {"0123456789ABCDEF", "0123456789abcde", "0123456789abcdefa", "0123456789abcdeg"};
    for (const char* unit : wrong) {
        SCOPED_TRACE(unit);
        std::vector<std::string> problems;
        const HouseAdSettings s =
            HouseAdSettings::Parse(std::string(R"({"adUnits": {"rewarded": ")") + unit + "\"}}", "f.json", &problems);
        EXPECT_TRUE(s.rewardedAdUnit.empty());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr("adUnits.rewarded"));
        // The message names the field only, because an identifier pasted wrongly could otherwise
        // end up in a log.
        EXPECT_THAT(problems[0], ::testing::Not(HasSubstr(unit)));
    }
    std::vector<std::string> problems;
    // One character short of the valid length.
    const std::string shortKey(85, 'a');
    HouseAdSettings::Parse(R"({"sdkKey": ")" + shortKey + "\"}", "f.json", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], ::testing::Not(HasSubstr(shortKey)));

    EXPECT_TRUE(HouseAdSettings::IsAdUnitId(kUnit));
    // 43 + 42 + 1 = 86 characters, with the dash and the underscore allowed besides letters.
    EXPECT_TRUE(HouseAdSettings::IsSdkKey(std::string(43, 'a') + std::string(42, '-') + "_"));
    // The length is right here, so only the exclamation mark can be the reason for refusal.
    EXPECT_FALSE(HouseAdSettings::IsSdkKey(std::string(85, 'a') + "!"));
}

TEST(HouseAdSettings, TextThatIsNotAnObjectOrAFileThatIsMissingGivesTheDefaults) {
    // Empty text, a cut-off object and valid JSON of another kind all count as the same single
    // problem, and the defaults remain usable.
    for (const char* text : {"", "[1, 2]", "{\"rewarded\": ", "42"}) {
        std::vector<std::string> problems;
        const HouseAdSettings s = HouseAdSettings::Parse(text, "house_ads.json", &problems);
        ASSERT_EQ(problems.size(), 1u) << text;
        EXPECT_THAT(problems[0], HasSubstr("not a JSON object"));
        EXPECT_FLOAT_EQ(s.rewarded.fillRate, 1.0f);
    }
    std::vector<std::string> problems;
    // Only the report matters here. A missing file has its own wording, so it can be told from a
    // file with bad contents.
    HouseAdSettings::ReadFile("/nonexistent/house_ads.json", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("cannot be read"));
}

// The shipped defaults are well formed: a first run copies them into the data directory.
TEST(HouseAdSettings, TheShippedDefaultsReadWithoutProblems) {
    std::vector<std::string> problems;
    const HouseAdSettings s = HouseAdSettings::ReadFile(std::string(BW_SOURCE_DIR) + "/assets/house_ads.json", &problems);
    EXPECT_TRUE(problems.empty());
    // An identifier that is left out raises no problem, as the empty object above shows. The
    // shapes are therefore checked as well, or a file without identifiers would pass.
    EXPECT_TRUE(HouseAdSettings::IsSdkKey(s.sdkKey));
    EXPECT_TRUE(HouseAdSettings::IsAdUnitId(s.bannerAdUnit));
    EXPECT_TRUE(HouseAdSettings::IsAdUnitId(s.interstitialAdUnit));
    EXPECT_TRUE(HouseAdSettings::IsAdUnitId(s.rewardedAdUnit));
}

}  // namespace
}  // namespace bw
