/*
 * Checks the static PlatformServices calls between the game and the desktop: version, language,
 * opening addresses, vibration, screen size, clock and cold start. Several effects are seen only
 * indirectly, through the recent log, changed environment variables or a script placed first on
 * the PATH. The settings are process-wide, so tests that change URL launching, the screen size,
 * the clock offset or the cold start flag put them back at their end, and log checks clear the
 * recent lines first.
 */
#include "engine/platform/platform_services.h"
#include "tests/support/scoped_environment.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace bw {

namespace {

using testing::ScopedEnvironment;

// Sets environment variables for one scope and puts the old values back afterwards.

}  // namespace

TEST(PlatformServices, AppVersionIsTheBuiltVersion) {
    EXPECT_EQ(PlatformServices::AppVersion(), BW_VERSION);
    EXPECT_FALSE(PlatformServices::AppVersion().empty());
}

TEST(PlatformServices, LanguageComesFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The language is what stands before the first separator, in lower case: JA_JP gives ja. C and
    // POSIX name no language, and the three letters of fil_PH and the digit in 1x_YY give an empty
    // result too.
    const Case cases[] = {
        {"de_DE.UTF-8", "de"}, {"pt_BR", "pt"},   {"fr", "fr"},      {"zh-Hans-CN", "zh"},
        {"JA_JP", "ja"},       {"sr_RS@latin", "sr"}, {"C", ""},     {"POSIX", ""},
        {"C.UTF-8", ""},       {"", ""},          {"fil_PH", ""},    {"1x_YY", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformServices::LanguageFromLocale(c.locale), c.language) << c.locale;
    }
}

TEST(PlatformServices, LanguageFromTheEnvironmentFallsBackToEnglish) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty variable is passed over like an
    // unset one, but C counts as an answer: with LC_MESSAGES at C the result is en, although LANG
    // says de_DE.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "pt_BR", "pt"},
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {"it_IT.UTF-8", "es_ES", "de_DE", "it"},
        {"", "es_ES", "de_DE", "es"},
        {nullptr, "C", "de_DE", "en"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment({{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}});
        EXPECT_EQ(PlatformServices::LanguageFromEnvironment(), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    ScopedEnvironment environment({{"LC_ALL", "ko_KR.UTF-8"}});
    EXPECT_EQ(PlatformServices::SystemLanguage(), "ko");
}

TEST(PlatformServices, OpenUrlTakesOnlyWebAndMailAddresses) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/terms", true},
        {"http://example.org/privacy?lang=de#top", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:feedback@example.org?subject=Bridge", true},
        {"file:///etc/passwd", false},
        {"; rm -rf /", false},
        {"https://example.org/; rm -rf ~", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"mailto:", false},
        {"https://example.org/`id`", false},
        {"https://example.org/\nsecond line", false},
        {" https://example.org", false},
        {"", false},
    };
    ASSERT_FALSE(PlatformServices::LaunchesUrls()) << "by default addresses are only logged";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this, a line logged for an earlier row could satisfy the checks of this one.
        Log::ClearRecent();
        EXPECT_EQ(PlatformServices::OpenUrl(c.url), c.opens);
        if (c.opens) {
            EXPECT_TRUE(Log::RecentContains(std::string("open url: ") + c.url));
        } else {
            EXPECT_TRUE(Log::RecentContains("open url refused"));
            // The refusal line has no colon after "url", so this search finds only accepted
            // addresses.
            EXPECT_FALSE(Log::RecentContains("open url: "));
        }
    }
}

TEST(PlatformServices, OpenUrlHandsTheAddressOverWithoutAShell) {
    // A stand-in for the desktop's opener records what it was given. Through a shell, $(...)
    // would have been expanded and ';' would have started a second command.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "open_url_bin";
    std::filesystem::create_directories(dir);
    const std::filesystem::path record = dir / "arguments.txt";
    const std::filesystem::path marker = dir / "marker";
    // The directory outlives a run, and a record left from an earlier one would pass for a fresh
    // result.
    std::filesystem::remove(record);
    std::filesystem::remove(marker);
    {
        // The inner scope closes the stream before the script is started; Linux refuses to execute
        // a file that is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // Writes the number of arguments and then the first one, so an address split into several
        // words would show up in the count.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);

    const char* oldPath = std::getenv("PATH");
    const std::string path = dir.string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin");
    ScopedEnvironment environment({{"PATH", path.c_str()}});
    PlatformServices::SetLaunchesUrls(true);
    // A space would get the address refused, so $IFS takes its place: a shell would expand it and
    // run touch on the marker.
    const std::string url = "https://example.org/a;touch$IFS" + marker.string() + ";$(id)";
    bool opened = PlatformServices::OpenUrl(url);
    PlatformServices::SetLaunchesUrls(false);

    EXPECT_TRUE(opened);
    // The opener runs detached from the game; wait for its record.
    const std::string expected = "1\n" + url + "\n";
    std::string recorded;
    // Waits at most 500 times 10 ms, about 5 seconds. Comparing with the whole text means a
    // half-written record is simply read again.
    for (int attempt = 0; attempt < 500 && recorded != expected; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(record);
        std::stringstream text;
        text << file.rdbuf();
        recorded = text.str();
    }
    EXPECT_EQ(recorded, expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(PlatformServices, VibrateIsALoggedNoOp) {
    Log::ClearRecent();
    PlatformServices::Vibrate();
    EXPECT_TRUE(Log::RecentContains("vibrate"));
}

TEST(PlatformServices, ScreenSizeIsNominalWithoutAWindow) {
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(540, 960));
    PlatformServices::SetScreenSize({1080, 1920});
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(1080, 1920));
    // A zero size brings the nominal one back.
    PlatformServices::SetScreenSize({0, 0});
    EXPECT_EQ(PlatformServices::ScreenSize(), glm::ivec2(540, 960));
}

TEST(PlatformServices, TheClockMovesByItsOffsetAndBackToTheSystemClock) {
    using namespace std::chrono_literals;
    PlatformServices::SetClockOffset(24h);
    const auto seconds = [](auto span) { return std::chrono::duration<double>(span).count(); };
    // 24 hours are 86400 seconds; the tolerance covers the time between the two clock readings.
    EXPECT_NEAR(seconds(PlatformServices::Now() - std::chrono::system_clock::now()), 86400.0, 1.0);
    PlatformServices::SetClockOffset(0s);
    EXPECT_NEAR(seconds(PlatformServices::Now() - std::chrono::system_clock::now()), 0.0, 1.0);
}

TEST(PlatformServices, AColdStartReportsOneResume) {
    PlatformServices::SetColdStartResume(true);
    EXPECT_TRUE(PlatformServices::TakeColdStartResume());
    // Taking the flag clears it.
    EXPECT_FALSE(PlatformServices::TakeColdStartResume()) << "only the first asks";
    PlatformServices::SetColdStartResume(false);
    EXPECT_FALSE(PlatformServices::TakeColdStartResume());
}

}  // namespace bw
