// A level from outside: the goal window, the start button and the lives store's say.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Returns a new vector on each call, so a case can append its own options, as the goal-window test
// does with --build-index. Seed 3 is fixed so that the boards are the same from run to run.
std::vector<std::string> Headless(const TempDir& data) {
    return {"--headless", "--data-dir", data.Path().string(), "--seed", "3"};
}

// Counts the cells whose "piece" is not null, so a board with no pieces dealt gives 0. The json is
// const, so "cells" and each cell's "piece" must be in the dump: a const [] cannot add a missing
// key.
int FilledCells(const nlohmann::json& board) {
    int filled = 0;
    for (const auto& row : board["cells"]) {
        for (const auto& cell : row) filled += cell["piece"].is_null() ? 0 : 1;
    }
    return filled;
}

}  // namespace

// The script has five dumps and each answers one line, in script order: goal text, button text,
// board before the click, board after it, moves left. A dump added in the middle shifts each later
// index.
TEST(LevelRunnerTest, GoalWindowThenStartBuildsTheBoardHalfASecondLater) {
    TempDir data;
    auto r = RunOrbita(Headless(data), R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"MessageText"}
{"step":"dump","what":"text","object":"ButtonText"}
{"step":"dump","what":"board"}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":0.5}
{"step":"dump","what":"board"}
{"step":"dump","what":"text","object":"MovesLeftText"}
)");
    // The two ASSERTs stop the test here when the run failed or printed too little; the lines
    // below index r.lines without a check of their own.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    EXPECT_EQ(r.lines[0]["text"]["value"], "Marcador 3000");
    EXPECT_EQ(r.lines[1]["text"]["value"], "start");
    EXPECT_EQ(FilledCells(r.lines[2]["board"]), 0) << "no board before the start";
    const auto& board = r.lines[3]["board"];
    // Equality with width times height means that no cell is left without a piece half a second
    // after the click, so this fits only a level whose layout has no holes.
    EXPECT_EQ(FilledCells(board), board["width"].get<int>() * board["height"].get<int>());
    EXPECT_EQ(r.lines[4]["text"]["value"], "20");
}

// The keys are set before "load", so the level opens on them. The clock step fixes "now" at
// 1798797600, and 1798798600 less that is the 1000 s; the two seconds the script runs cannot bring
// the life.
TEST(LevelRunnerTest, WithoutLivesTheStartButtonLeavesTheBoardEmpty) {
    TempDir data;
    // No life, the next one still 1000 s away, no unlimited window.
    auto r = RunOrbita(Headless(data), R"({"step":"clock","utc":"2027-01-01T10:00:00Z"}
{"step":"setInt","key":"lm_first_time","value":1}
{"step":"setInt","key":"lm_current_lives","value":0}
{"step":"setInt","key":"lm_extra_slots","value":0}
{"step":"setString","key":"lm_reset_timestamp","value":"1798798600"}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
{"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"dump","what":"log"}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":1}
{"step":"dump","what":"board"}
{"step":"dump","what":"log"}
{"step":"dump","what":"text","object":"TEXT_CURRENT_LIVES"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    EXPECT_EQ(FilledCells(r.lines[1]["board"]), 0);
    // One matching line is enough, and find() accepts "Error:" anywhere in it. The log searched is
    // the one dumped after the click; the dump before it is only counted among the four lines.
    bool error = false;
    for (const auto& line : r.lines[2]["log"]) error |= line.get<std::string>().find("Error:") != std::string::npos;
    EXPECT_TRUE(error) << r.lines[2].dump();
    // Still no life after the refused start.
    EXPECT_EQ(r.lines[3]["text"]["value"], "0");
}

TEST(LevelRunnerTest, AStartTapWhileTheGoalWindowSlidesInStillClearsTheBoard) {
    // The window slides in over the first 30 frames and its button reaches the screen at the
    // 15th; a tap at any frame from there must let the player play.
    for (int frame : {15, 16, 20, 29, 30, 31, 60}) {
        SCOPED_TRACE(frame);
        // A folder for each frame, so that no life or setting from one run reaches the next.
        TempDir data;
        std::vector<std::string> args = Headless(data);
        // The level is opened by the command line and not by a "load" step, so the first "frames"
        // step of the script sets the frame on which the tap falls.
        args.insert(args.end(), {"--build-index", "1"});
        // Nothing is dumped, so the exit code below is the whole verdict. The swap comes after 600
        // frames and a wait for "still", when the window is long gone and the pieces have settled.
        auto r = RunOrbita(args, R"({"step":"frames","n":)" + std::to_string(frame) + R"(}
{"step":"click","object":"MessageButton"}
{"step":"frames","n":600}
{"step":"until","what":"still","timeout":5}
{"step":"swap","from":[0,0],"to":[1,0]}
{"step":"until","what":"still","timeout":5}
)");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
}

// "BeginGame" is called right after "load" with no frame step between: putting one there would let
// the store start first and the case would no longer be tested.
TEST(LevelRunnerTest, ALifeThatFellDueWhileClosedLetsStartBeforeTheFirstFrame) {
    TempDir data;
    // No life, but the next one fell due long ago; "start" is asked for before the level's first
    // frame, before its lives store has started.
    auto r = RunOrbita(Headless(data), R"({"step":"setInt","key":"lm_first_time","value":1}
{"step":"setInt","key":"lm_current_lives","value":0}
{"step":"setInt","key":"lm_extra_slots","value":0}
{"step":"setString","key":"lm_reset_timestamp","value":"1000"}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
{"step":"load","scene":"Level 1"}
{"step":"call","component":"GameManager","action":"BeginGame"}
{"step":"seconds","s":1}
{"step":"dump","what":"log"}
{"step":"dump","what":"board"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    for (const auto& line : r.lines[0]["log"]) {
        // rfind with position 0 looks only at the start of the line and answers 0 when "Error:"
        // stands there, so "not 0" means that the line does not begin with it.
        EXPECT_NE(line.get<std::string>().rfind("Error:", 0), 0u) << "no \"Error:\" for a life already due";
    }
    const auto& board = r.lines[1]["board"];
    // The absence of an error is not enough: the board must have been dealt in full as well.
    EXPECT_EQ(FilledCells(board), board["width"].get<int>() * board["height"].get<int>());
}
