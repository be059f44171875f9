// The start scene as a player meets it: the game opens in the device's language (or the one
// asked for with --lang) and on the bridge played last.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

// A headless launch of a few frames with LANG set (and the locale variables that would win over
// it unset), in the given data directory.
testing::AppRun LaunchWithLocale(const std::string& lang, const std::string& dataDir, const std::string& extra = "") {
    const std::string environment = "env -u LC_ALL -u LC_MESSAGES LANG=" + lang + " ";
    return testing::detail::RunCommand(
        testing::detail::Command(environment, "--headless --frames 3 --data-dir " + dataDir + " " + extra, 60));
}

TEST(StartScene, TheLocaleChoosesTheLanguageAndTraditionalChineseGetsEnglish) {
    struct Case {
        const char* lang;
        const char* extra;
        const char* line;
    };
    const Case cases[] = {
        {"zh_TW.UTF-8", "", "start: language English, opening scene 1"},
        {"zh_CN.UTF-8", "", "start: language ChineseSimplified, opening scene 1"},
        {"ru_RU.UTF-8", "", "start: language Russian, opening scene 1"},
        {"zh_CN.UTF-8", "--lang ko", "start: language Korean, opening scene 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.extra);
        testing::TempDirectory data("bw-start-scene");
        const testing::AppRun run = LaunchWithLocale(c.lang, data.Path().string(), c.extra);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    }
}

TEST(StartScene, AnUnknownLanguageCodeIsRefusedByName) {
    testing::TempDirectory data("bw-start-scene");
    const testing::AppRun run = LaunchWithLocale("en_US.UTF-8", data.Path().string(), "--lang tw");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--lang tw"), std::string::npos) << run.output;
}

TEST(StartScene, ARelaunchOpensTheBridgePlayedLast) {
    testing::TempDirectory data("bw-start-scene");
    const std::string dir = data.Path().string();
    // Park Bridge finished by the scripted player, which then moves on to M_Bridge.
    const testing::AppRun played =
        testing::RunApp("--headless --autoplay --autoplay-bridges 2 --seed 2 --seconds 2400 --data-dir " + dir, 600);
    ASSERT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
    ASSERT_NE(played.output.find("autoplay: Park Bridge built in"), std::string::npos);

    const testing::AppRun relaunch = LaunchWithLocale("en_US.UTF-8", dir);
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_NE(relaunch.output.find("start: language English, opening scene 2"), std::string::npos) << relaunch.output;
}

TEST(StartScene, AFreshStoreOpensTheFirstBridge) {
    testing::TempDirectory data("bw-start-scene");
    const testing::AppRun run = LaunchWithLocale("de_DE.UTF-8", data.Path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("start: language German, opening scene 1"), std::string::npos);
    EXPECT_NE(run.output.find("Park Bridge"), std::string::npos);
}

}  // namespace
}  // namespace bw
