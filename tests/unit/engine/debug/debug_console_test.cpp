/*
 * Checks two parts of the debug console: the list of named actions, kept in statics and run by
 * name, and the recogniser for a tap with three fingers. The action tests share that list, so
 * their fixture empties it before and after each of them; the tap test builds a new recogniser per
 * case and feeds it a script of touches.
 */
#include "engine/debug/debug_console.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace bw {

class DebugConsoleActions : public ::testing::Test {
protected:
    void SetUp() override { DebugConsole::RemoveAllActions(); }
    // Actions added in the tests hold references to locals of the test body, so they must not stay
    // in the list for a later test to run.
    void TearDown() override { DebugConsole::RemoveAllActions(); }
};

TEST_F(DebugConsoleActions, RunsAddedActionsByName) {
    int levelUps = 0;
    int nextBridges = 0;
    DebugConsole::AddAction("Level up", [&] { ++levelUps; });
    DebugConsole::AddAction("Next bridge", [&] { ++nextBridges; });

    EXPECT_TRUE(DebugConsole::HasAction("Level up"));
    EXPECT_TRUE(DebugConsole::RunAction("Level up"));
    EXPECT_TRUE(DebugConsole::RunAction("Level up"));
    EXPECT_EQ(levelUps, 2);
    EXPECT_EQ(nextBridges, 0);
    // Names come back in the order they were added.
    EXPECT_EQ(DebugConsole::ActionNames(), (std::vector<std::string>{"Level up", "Next bridge"}));
}

TEST_F(DebugConsoleActions, RemovedAndUnknownActionsDoNotRun) {
    int runs = 0;
    DebugConsole::AddAction("+100M $", [&] { ++runs; });
    EXPECT_TRUE(DebugConsole::RemoveAction("+100M $"));
    EXPECT_FALSE(DebugConsole::RemoveAction("+100M $"));

    // Cleared first so that the message looked for below comes from this test's RunAction.
    Log::ClearRecent();
    EXPECT_FALSE(DebugConsole::RunAction("+100M $"));
    EXPECT_FALSE(DebugConsole::RunAction("UI on/off"));
    EXPECT_FALSE(DebugConsole::HasAction("+100M $"));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Log::RecentContains("no action \"UI on/off\""));
    EXPECT_TRUE(DebugConsole::ActionNames().empty());
}

TEST_F(DebugConsoleActions, AddingANameAgainReplacesTheActionInItsPlace) {
    std::string ran;
    DebugConsole::AddAction("A", [&] { ran = "first"; });
    DebugConsole::AddAction("B", [] {});
    DebugConsole::AddAction("A", [&] { ran = "second"; });

    DebugConsole::RunAction("A");
    EXPECT_EQ(ran, "second");
    // The replaced action keeps its first place: adding it again changes the callback and not the
    // order.
    EXPECT_EQ(DebugConsole::ActionNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DebugConsoleActions, AnActionMayRemoveItselfAndAddOthers) {
    int runs = 0;
    // The action takes itself out of the list and adds to it while it is still running, so
    // RunAction must not depend on the entry or the list staying as it was during the call.
    DebugConsole::AddAction("once", [&] {
        ++runs;
        DebugConsole::RemoveAction("once");
        DebugConsole::AddAction("after", [] {});
    });
    EXPECT_TRUE(DebugConsole::RunAction("once"));
    EXPECT_FALSE(DebugConsole::RunAction("once"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(DebugConsole::ActionNames(), (std::vector<std::string>{"after"}));
}

TEST(ThreeFingerTap, TellsAQuickThreeFingerTapFromOtherTouches) {
    struct Step {
        enum Kind { Down, Move, Up } kind;
        int64_t id;
        double seconds;
        glm::vec2 position;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool tapped;  // reported by the last step
    };
    const glm::vec2 p(0.5f, 0.5f);
    // The accepted tap lasts 0.22 s and the rejected one 0.9 s, so the time limit lies between
    // them; a move of 0.2 spoils the gesture. With four fingers, the first lift leaves three on
    // the screen, and that must not count either. After a spoiled touch the recogniser has to
    // start afresh once no finger is down.
    const Case cases[] = {
        {"three quick fingers",
         {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.02, p}, {Step::Down, 3, 0.04, p},
          {Step::Up, 2, 0.2, p}, {Step::Up, 1, 0.21, p}, {Step::Up, 3, 0.22, p}},
         true},
        {"two fingers",
         {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.02, p}, {Step::Up, 1, 0.1, p}, {Step::Up, 2, 0.1, p}},
         false},
        {"four fingers",
         {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.0, p}, {Step::Down, 3, 0.0, p}, {Step::Down, 4, 0.0, p},
          {Step::Up, 1, 0.1, p}, {Step::Up, 2, 0.1, p}, {Step::Up, 3, 0.1, p}, {Step::Up, 4, 0.1, p}},
         false},
        {"three fingers held too long",
         {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.0, p}, {Step::Down, 3, 0.0, p},
          {Step::Up, 1, 0.9, p}, {Step::Up, 2, 0.9, p}, {Step::Up, 3, 0.9, p}},
         false},
        {"three fingers swiping",
         {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.0, p}, {Step::Down, 3, 0.0, p},
          {Step::Move, 2, 0.1, p + glm::vec2(0, 0.2f)},
          {Step::Up, 1, 0.2, p}, {Step::Up, 2, 0.2, p}, {Step::Up, 3, 0.2, p}},
         false},
        {"a tap after a spoiled swipe",
         {{Step::Down, 1, 0.0, p}, {Step::Move, 1, 0.1, p + glm::vec2(0.3f, 0)}, {Step::Up, 1, 0.2, p},
          {Step::Down, 1, 1.0, p}, {Step::Down, 2, 1.0, p}, {Step::Down, 3, 1.0, p},
          {Step::Up, 1, 1.1, p}, {Step::Up, 2, 1.1, p}, {Step::Up, 3, 1.1, p}},
         true},
        {"one finger still down", {{Step::Down, 1, 0.0, p}, {Step::Down, 2, 0.0, p}, {Step::Down, 3, 0.0, p},
                                   {Step::Up, 1, 0.1, p}, {Step::Up, 2, 0.1, p}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeFingerTap tap;
        bool tapped = false;
        int taps = 0;
        for (const Step& step : c.steps) {
            // Down and Move reset the result, so after the loop it holds what the last step
            // reported.
            switch (step.kind) {
                case Step::Down: tap.OnFingerDown(step.id, step.position, step.seconds); tapped = false; break;
                case Step::Move: tap.OnFingerMove(step.id, step.position); tapped = false; break;
                case Step::Up: tapped = tap.OnFingerUp(step.id, step.seconds); taps += tapped; break;
            }
        }
        EXPECT_EQ(tapped, c.tapped);
        // The sum catches a tap reported too early, on the first or second lift, which the last
        // result alone would miss.
        EXPECT_EQ(taps, c.tapped ? 1 : 0);
    }
}

}  // namespace bw
