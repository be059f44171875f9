// The maker's links come from a settings file: good entries are taken, bad ones are named
// (never shown) and left empty, and every taken link is one the platform's opener accepts.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/platform/platform_services.h"
#include "services/maker_links.h"

namespace bw {
namespace {

using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::HasSubstr;

TEST(MakerLinksTest, TheShippedFileGivesThreeLinksThePlatformOpens) {
    const MakerLinks links = MakerLinks::Load("");
    // The braced list copies its three strings into a std::initializer_list, so the text
    // FeedbackMailUrl returns outlives each step of the loop.
    for (const std::string& url : {links.FeedbackMailUrl(), links.termsOfUse, links.privacyPolicy}) {
        EXPECT_TRUE(PlatformServices::IsOpenableUrl(url)) << url;
    }
    EXPECT_TRUE(links.FeedbackMailUrl().starts_with("mailto:"));
}

TEST(MakerLinksTest, TheFeedbackSubjectIsPercentEncoded) {
    MakerLinks links;
    links.feedbackMail = "team@example.org";
    links.feedbackSubject = "Bridgewright feedback & ideas?";
    // Each space becomes %20, the & becomes %26 and the ? becomes %3F. A raw & would end the
    // subject and start another field of the mail link.
    EXPECT_EQ(links.FeedbackMailUrl(), "mailto:team@example.org?subject=Bridgewright%20feedback%20%26%20ideas%3F");
    EXPECT_TRUE(PlatformServices::IsOpenableUrl(links.FeedbackMailUrl()));
    // The subject is still set here, so the missing address alone must empty the link.
    links.feedbackMail.clear();
    EXPECT_EQ(links.FeedbackMailUrl(), "") << "no address, no mail";
}

TEST(MakerLinksTest, UnusableEntriesAreNamedWithoutTheirValueAndLeftEmpty) {
    std::vector<std::string> problems;
    // The second argument only labels the problems: it stands in front of every line expected
    // below.
    const MakerLinks links = MakerLinks::Parse(
        R"J({"feedbackMail": "not an address", "termsOfUse": "javascript:alert(1)", "privacyPolicy": "https://example.org/p"})J",
        "maker_links.json", &problems);
    EXPECT_EQ(links.feedbackMail, "");
    EXPECT_EQ(links.termsOfUse, "");
    EXPECT_EQ(links.privacyPolicy, "https://example.org/p");
    // ElementsAre fixes the number and the order of the lines too, so the good privacyPolicy must
    // add none.
    EXPECT_THAT(problems, ElementsAre("maker_links.json: \"feedbackMail\" is not a usable address",
                                      "maker_links.json: \"termsOfUse\" is not a usable address"));
    for (const std::string& line : problems) EXPECT_THAT(line, Not(HasSubstr("javascript")));
}

TEST(MakerLinksTest, TextThatIsNotAnObjectGivesNoLinks) {
    // The later texts fail in different ways: valid JSON of the wrong kind, an object cut off
    // after its key, and a byte that UTF-8 never allows.
    for (const char* text : {"", "[]", "{\"feedbackMail\": ", "\xff"}) {
        // A fresh list for each text, so that exactly one line is expected every time.
        std::vector<std::string> problems;
        const MakerLinks links = MakerLinks::Parse(text, "f.json", &problems);
        EXPECT_EQ(links.termsOfUse, "");
        EXPECT_THAT(problems, ElementsAre("f.json: not a JSON object")) << text;
    }
}

}  // namespace
}  // namespace bw
