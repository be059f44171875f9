// The analytics event log: one JSON line per event, rotation at the size limit, and the
// summary the events tool prints, which takes any text without failing.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "services/adapters/event_log.h"
#include "services/adapters/event_log_file.h"
#include "services/adapters/event_log_summary.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that does not exist gives an empty list, the same as an empty file. getline removes the
// line ends, so the expected lines are written without them.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// ---- One line per event ----

TEST(EventLogLine, HoldsTimeSessionGameTimeNameAndParametersInThatOrder) {
    const auto moment = std::chrono::system_clock::time_point(std::chrono::milliseconds(1740821412250));  // 2025-03-01
    const std::string line = EventLog::FormatLine(moment, "00ff00ff00ff00ff", 95.5, "Upgrades:Park Bridge:Red:Power",
                                                  {{"reward_type", "Cash \"x2\""}});
    EXPECT_EQ(line,
              R"({"time":"2025-03-01T09:30:12.250Z","session":"00ff00ff00ff00ff","game_time":95.5,)"
              R"("name":"Upgrades:Park Bridge:Red:Power","parameters":{"reward_type":"Cash \"x2\""}})");
    // A line break inside the text would split one event into two lines of the file.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(EventLogLine, StaysValidJsonWithBytesThatAreNotText) {
    // The bytes 0xff and 0xfe cannot occur in UTF-8, which JSON text has to be. The name may be
    // altered around them, but its readable part must remain.
    const std::string line =
        EventLog::FormatLine(std::chrono::system_clock::time_point(), "s", 0.0, std::string("bad\xff\xfe name"), {});
    // With exceptions turned off, bad input gives a discarded value, so the failure message can
    // show the line.
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << line;
    EXPECT_THAT(parsed["name"].get<std::string>(), HasSubstr("name"));
    // A default time point is the epoch; the milliseconds are written with three digits even when
    // they are zero.
    EXPECT_EQ(parsed["time"], "1970-01-01T00:00:00.000Z");
}

TEST(EventLogLine, SessionsAreSixteenHexDigitsAndDiffer) {
    const std::string a = EventLog::NewSessionId();
    const std::string b = EventLog::NewSessionId();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

// ---- The file and its rotation ----

TEST(EventLogFileTest, AppendsLinesAndGoesOnAfterAReopen) {
    testing::TempDirectory dir;
    // Nothing here creates the "logs" folder, so Open has to.
    const fs::path path = dir.Path() / "logs" / "events.jsonl";
    {
        // The inner scope destroys the first log before the second one opens the same path.
        EventLogFile file;
        ASSERT_TRUE(file.Open(path, 0, 3));
        EXPECT_TRUE(file.Append("one"));
        EXPECT_TRUE(file.Append("two"));
        // Each line counts with its line end: "one" and "two" take 4 bytes each.
        EXPECT_EQ(file.Size(), 8);
    }
    EventLogFile again;
    ASSERT_TRUE(again.Open(path, 0, 3));
    // The size comes from the file already on disk. Starting from 0 would let a reopened log grow
    // past its limit.
    EXPECT_EQ(again.Size(), 8);
    again.Append("three");
    EXPECT_THAT(Lines(path), ElementsAre("one", "two", "three"));
}

TEST(EventLogFileTest, RotatesBeforeALineWouldPassTheLimitAndKeepsOnlyTheNewestOldFiles) {
    testing::TempDirectory dir;
    const fs::path path = dir.Path() / "events.jsonl";
    EventLogFile file;
    ASSERT_TRUE(file.Open(path, 10, 2));  // two 4-byte lines ("aaa\n") fit, a third does not
    // "ccc" would bring 8 bytes to 12, so the file rotates first. "eee" and "ggg" do the same: at
    // "eee" the first pair moves on to number 2, and at "ggg" it falls off the end. Number 1 is
    // therefore the newest of the old files.
    for (const char* line : {"aaa", "bbb", "ccc", "ddd", "eee", "fff", "ggg"}) ASSERT_TRUE(file.Append(line));

    EXPECT_THAT(Lines(path), ElementsAre("ggg"));
    EXPECT_THAT(Lines(EventLogFile::RotatedPath(path, 1)), ElementsAre("eee", "fff"));
    EXPECT_THAT(Lines(EventLogFile::RotatedPath(path, 2)), ElementsAre("ccc", "ddd"));
    EXPECT_FALSE(fs::exists(EventLogFile::RotatedPath(path, 3))) << "the oldest lines are dropped";
    EXPECT_EQ(EventLogFile::RotatedPath(path, 2).filename(), "events.2.jsonl");
}

TEST(EventLogFileTest, ALineLongerThanTheLimitStillGoesIntoAFileOfItsOwn) {
    testing::TempDirectory dir;
    const fs::path path = dir.Path() / "events.jsonl";
    EventLogFile file;
    ASSERT_TRUE(file.Open(path, 8, 0));
    file.Append("short");
    // "short" takes 6 of the 8 bytes, so this line forces a rotation, and with 0 old files allowed
    // "short" is dropped. The long line would not fit an empty file either, yet it is written
    // instead of rotating without end.
    file.Append("a line far longer than eight bytes");
    EXPECT_THAT(Lines(path), ElementsAre("a line far longer than eight bytes"));
    EXPECT_FALSE(fs::exists(EventLogFile::RotatedPath(path, 1))) << "no old files are kept";
}

TEST(EventLogFileTest, AFolderThatCannotBeWrittenGivesNoFileAndNoCrash) {
    EventLogFile file;
    EXPECT_FALSE(file.Open("/proc/no-such-folder/events.jsonl", 0, 1));
    // Append after a failed Open reports false, so a caller may go on without a log.
    EXPECT_FALSE(file.Append("lost"));
}

// ---- The summary ----

std::string Event(const std::string& name, double gameTime, const std::string& session = "s1") {
    // The wall clock follows the game time from 09:30:00, in whole seconds: 59.9 is cut to 59 and
    // gives 09:30:59.
    return EventLog::FormatLine(std::chrono::system_clock::time_point(std::chrono::seconds(1740821400 + int(gameTime))),
                                session, gameTime, name, {});
}

TEST(EventLogSummaryTest, CountsEventsByNameAndByMinuteOfPlay) {
    EventLogSummary summary;
    int number = 0;
    // The minute is the game time divided by 60, rounded down: 1.0 and 59.9 fall in minute 0, 60.0
    // in minute 1 and 185.0 in minute 3.
    for (const std::string& line : {Event("A", 1.0), Event("B", 59.9), Event("A", 60.0), Event("A", 185.0, "s2")}) {
        summary.AddLine(line, ++number);
    }
    // An event with an empty name is valid. It is counted under a label made of its parameters, so
    // such events can still be told apart. At 200 seconds it is the second one in minute 3.
    summary.AddLine(EventLog::FormatLine({}, "s1", 200.0, "", {{"reward_type", "Cash"}}), ++number);

    EXPECT_EQ(summary.events, 5);
    EXPECT_EQ(summary.byName.at("A"), 3);
    EXPECT_EQ(summary.byName.at("B"), 1);
    EXPECT_EQ(summary.byName.at(R"((parameters) {"reward_type":"Cash"})"), 1);
    // Minute 2 has no entry in the map; the zero row checked below is added when printing.
    EXPECT_EQ(summary.byGameMinute, (std::map<int64_t, int64_t>{{0, 2}, {1, 1}, {3, 2}}));
    EXPECT_EQ(summary.sessions.size(), 2u);
    EXPECT_TRUE(summary.badLines.empty());

    std::ostringstream out;
    summary.Print(out);
    EXPECT_THAT(out.str(), HasSubstr("5 events in 2 sessions, 0 bad lines"));
    EXPECT_THAT(out.str(), HasSubstr("     3  A\n"));
    EXPECT_THAT(out.str(), HasSubstr("   2:00       0\n")) << "a quiet minute between two busy ones";
}

TEST(EventLogSummaryTest, CountsByWallClockMinuteWhenAsked) {
    EventLogSummary summary(EventLogSummary::Clock::Wall);
    summary.AddLine(Event("A", 0.0), 1);   // 09:30:00
    summary.AddLine(Event("A", 59.0), 2);  // 09:30:59
    summary.AddLine(Event("A", 61.0), 3);  // 09:31:01
    // The key is the event's time cut after the minute, so it sorts in order of time.
    EXPECT_EQ(summary.byWallMinute, (std::map<std::string, int64_t>{{"2025-03-01T09:30", 2}, {"2025-03-01T09:31", 1}}));
}

TEST(EventLogSummaryTest, ReportsEveryLineThatIsNotAnEventWithItsNumberAndGoesOn) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // Each text breaks one rule, and the reason must be the exact wording. The binary text starts
    // with a zero byte, so its length of 10 is given; otherwise the string would end at once. The
    // value 1e300 is a valid JSON number but is refused as a time.
    const Case cases[] = {
        {R"({"name": "cut off", "game_ti)", "not JSON"},
        {std::string("\x00\xff\x01 binary", 10), "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"game_time": 1})", "no \"name\" text"},
        {R"({"name": 7, "game_time": 1})", "no \"name\" text"},
        {R"({"name": "x", "game_time": 1, "parameters": [1]})", "\"parameters\" is not an object"},
        {R"({"name": "x"})", "no \"game_time\" number"},
        {R"({"name": "x", "game_time": "soon"})", "no \"game_time\" number"},
        {R"({"name": "x", "game_time": -1})", "\"game_time\" out of range"},
        {R"({"name": "x", "game_time": 1e300})", "\"game_time\" out of range"},
    };
    EventLogSummary summary;
    int number = 0;
    for (const Case& c : cases) summary.AddLine(c.text, ++number, "events.jsonl");
    // A blank line is neither an event nor a bad line, but it still uses up a line number.
    summary.AddLine("   ", ++number);  // blank: skipped
    summary.AddLine(Event("good", 1.0), ++number);

    ASSERT_EQ(summary.badLines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        // Numbers start at 1, as an editor shows them, while the index starts at 0.
        EXPECT_EQ(summary.badLines[i].number, static_cast<int64_t>(i + 1));
        EXPECT_EQ(summary.badLines[i].reason, cases[i].reason);
        EXPECT_EQ(summary.badLines[i].file, "events.jsonl");
    }
    EXPECT_EQ(summary.events, 1);
}

}  // namespace
}  // namespace bw
