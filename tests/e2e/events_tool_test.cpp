// bridgewright-events on a log written by a real run, with lines that are not events mixed in:
// the summary counts what is readable and names every bad line by its number.

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

using ::testing::HasSubstr;

// Starts the tool through the shell; its path is the game binary's path with "-events" added.
// Stderr is merged into the same pipe, so error messages can be matched in output too. The
// arguments are not quoted, so a path with a space would be split.
testing::AppRun RunEvents(const std::string& arguments) {
    const std::string command = std::string(BW_APP_BINARY) + "-events " + arguments + " 2>&1";
    testing::AppRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads until the pipe reaches its end before pclose, so a long summary cannot block the tool
    // on a full pipe.
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, read);
    const int raw = pclose(pipe);
    // pclose gives a wait status, not an exit code; an end by signal becomes -1, which no exit
    // code equals.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(EventsTool, SummarisesTheLogOfAHeadlessRunByNameAndMinute) {
    testing::TempDirectory data("bw-events-tool");
    // Stopping at 30 % puts the run past the 25 % mark, so that event is in the log.
    const testing::AppRun game = testing::RunApp("--headless --autoplay --until-built 30 --seed 1 --data-dir " +
                                                 data.Path().string());
    ASSERT_EQ(game.status, 0) << game.output;
    const std::filesystem::path log = data.Path() / "events.jsonl";
    ASSERT_TRUE(std::filesystem::exists(log));

    const testing::AppRun run = RunEvents(log.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("in 1 session, 0 bad lines"));
    EXPECT_THAT(run.output, HasSubstr("1  Construction:Park Bridge:Started\n"));
    EXPECT_THAT(run.output, HasSubstr("1  Construction:Park Bridge:25_percent\n"));
    EXPECT_THAT(run.output, HasSubstr("per minute of play:\n     0:00"));
}

TEST(EventsTool, NamesBadLinesByNumberAndNeverFails) {
    testing::TempDirectory dir("bw-events-tool");
    const std::filesystem::path log = dir.Path() / "events.jsonl";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the tool reads it. The garbage line gives its length of 10 because it starts with a NUL
    // byte, where a plain literal would end.
    std::ofstream(log, std::ios::binary)
        << R"({"time":"2025-03-01T09:30:00.000Z","session":"a","game_time":5,"name":"A","parameters":{}})" << "\n"
        << std::string("\x00\xff garbage", 10) << "\n"
        << R"({"time":"2025-03-01T09:31:00.000Z","session":"a","game_time":65,"name":"B","parameters":{}})" << "\n"
        << R"({"name":"C","game_time":1e308})" << "\n"
        << R"({"time":"2025-03-01T09:32:00.0)";  // cut off by a crash, no newline

    const testing::AppRun run = RunEvents(log.string());
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr(log.string() + ":2: not JSON"));
    EXPECT_THAT(run.output, HasSubstr(log.string() + ":4: \"game_time\" out of range"));
    EXPECT_THAT(run.output, HasSubstr(log.string() + ":5: not JSON"));
    // Five lines were written: 1 and 3 count as events, 2, 4 and 5 are bad.
    EXPECT_THAT(run.output, HasSubstr("2 events in 1 session, 3 bad lines"));

    // Grouped by the "time" field instead of play time, event B falls in minute 09:31.
    const testing::AppRun wall = RunEvents("--wall-clock " + log.string());
    EXPECT_THAT(wall.output, HasSubstr("2025-03-01T09:31       1"));

    // Bad lines leave the status at 0; a log that cannot be opened gives 1.
    const testing::AppRun missing = RunEvents((dir.Path() / "none.jsonl").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.output, HasSubstr("cannot read"));
}

}  // namespace
}  // namespace bw
