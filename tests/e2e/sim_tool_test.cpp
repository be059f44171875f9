// bridgewright-sim: a game of a fixed seed writes the same rows every time it is played, another
// seed writes other rows, a pool of games merges into one file with every game's bridges, and
// the players answer the popups and the shop by their strategies.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

testing::AppRun RunSim(const std::string& arguments) {
    const std::string command = std::string(BW_APP_BINARY) + "-sim " + arguments + " 2>/dev/null";
    return testing::detail::RunCommand(command);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The ad watcher's game has the most that could drift: offers at random times, ads, rewards.
TEST(SimTool, AFixedSeedGivesTheSameRowsTwiceAndAnotherSeedOtherRows) {
    for (const char* strategy : {"ads", "saver", "idle"}) {
        SCOPED_TRACE(strategy);
        const std::string arguments = std::string("--one --bridges 1 --out - --strategies ") + strategy + " --seeds ";
        const testing::AppRun first = RunSim(arguments + "3");
        const testing::AppRun second = RunSim(arguments + "3");
        const testing::AppRun other = RunSim(arguments + "4");
        ASSERT_EQ(first.status, 0) << first.output;
        ASSERT_EQ(second.status, 0);
        ASSERT_EQ(other.status, 0);
        EXPECT_THAT(first.output, StartsWith("strategy,seed,minute,bridge,game_s,real_s,balance,"));
        // Park Bridge takes several minutes of game time even for the ad watcher.
        EXPECT_GT(Lines(first.output), 5u);
        EXPECT_EQ(first.output, second.output);
        EXPECT_NE(first.output, other.output);
    }
}

TEST(SimTool, APoolOfGamesMergesEveryGamesRowsAndBridges) {
    testing::TempDirectory out("bw-sim-tool");
    const testing::AppRun run =
        RunSim("--seeds 1-2 --strategies greedy notap --bridges 1 --jobs 3 --out " + out.Path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("4 games (0 failed)"));

    const std::string bridges = ReadFile(out.Path() / "bridges.csv");
    EXPECT_EQ(Lines(bridges), 5u) << bridges;
    for (const char* game : {"\ngreedy,1,1,", "\ngreedy,2,1,", "\nnotap,1,1,", "\nnotap,2,1,"}) {
        EXPECT_THAT(bridges, HasSubstr(game));
    }
    const std::string rows = ReadFile(out.Path() / "rows.csv");
    EXPECT_THAT(rows, StartsWith("strategy,seed,minute,"));
    EXPECT_THAT(rows, HasSubstr("\nnotap,2,0,1,"));
    EXPECT_THAT(ReadFile(out.Path() / "run.txt"), HasSubstr("games: 4"));
}

// One finished bridge's line of bridges.csv, by column name.
std::map<std::string, std::string> BridgeLine(const std::string& header, const std::string& line) {
    std::map<std::string, std::string> fields;
    std::stringstream names(header), values(line);
    std::string name, value;
    while (std::getline(names, name, ',') && std::getline(values, value, ',')) fields[name] = value;
    return fields;
}

// The players answer the popups by their own buttons: everyone but notap levels up, the ad
// watcher and the diamond spender take the level-up popup's bigger reward, the others decline
// it; only the diamond spender shops; every bridge ends and the next one follows.
TEST(SimTool, ThePlayersLevelUpAndTakeThePopupsAndTheShopByTheirStrategy) {
    testing::TempDirectory out("bw-sim-popups");
    const testing::AppRun run = RunSim("--seeds 2 --strategies greedy ads diamonds notap --bridges 2 --jobs 4 --out " +
                                       out.Path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::stringstream text(ReadFile(out.Path() / "bridges.csv"));
    std::string header, line;
    std::getline(text, header);
    std::map<std::string, std::vector<std::map<std::string, std::string>>> games;
    while (std::getline(text, line)) {
        const auto fields = BridgeLine(header, line);
        games[fields.at("strategy")].push_back(fields);
    }
    struct Expected {
        const char* strategy;
        bool levelsUp, takesPopups, shops;
    };
    for (const Expected& expected : {Expected{"greedy", true, false, false}, Expected{"ads", true, true, false},
                                     Expected{"diamonds", true, true, true}}) {
        SCOPED_TRACE(expected.strategy);
        const auto& bridges = games[expected.strategy];
        ASSERT_EQ(bridges.size(), 2u);
        for (const auto& bridge : bridges) {
            EXPECT_EQ(bridge.at("end"), "done");
            const int levelUps = std::stoi(bridge.at("level_ups"));
            EXPECT_EQ(levelUps > 0, expected.levelsUp);
            const int taken = std::stoi(bridge.at("popups_taken"));
            if (expected.takesPopups) {
                EXPECT_GE(taken, levelUps) << "every level-up popup taken";
            } else {
                EXPECT_EQ(taken, 0);
            }
            EXPECT_EQ(std::stoi(bridge.at("shop_buys")) > 0, expected.shops);
        }
    }
    ASSERT_EQ(games["notap"].size(), 1u);
    EXPECT_EQ(games["notap"][0].at("level_ups"), "0");
}

}  // namespace
}  // namespace bw
