// The runner's swap and until steps: a swap is a press, a move and a release through the
// pointer, so the board answers it as it answers a finger; until waits for the board to be still
// and says what still runs when it is not.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

constexpr const char* START_LEVEL_1 = R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"until","what":"still","timeout":5}
{"step":"seconds","s":1}
)";

// The default seed matters to the tests that read a board in one run and play on it in another:
// both runs must use the same seed, or the chosen swap would belong to a different board.
RunResult RunScript(const std::string& script, const std::string& seed = "3") {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", seed}, script);
}

using Kinds = std::vector<std::vector<std::string>>;

// Reduces a board dump to the value of each piece, with "" for an empty cell, so that two boards
// can be compared with ==. Rows come first: the piece at (x, y) is kinds[y][x].
Kinds KindsOf(const nlohmann::json& board) {
    Kinds kinds;
    for (const auto& row : board["cells"]) {
        kinds.emplace_back();
        for (const auto& cell : row) kinds.back().push_back(cell["piece"].is_null() ? "" : cell["piece"]["value"]);
    }
    return kinds;
}

// Tells whether the piece at (x, y) is part of three or more equal ones in a row or column. The
// width is read from row 0, so the board must have at least one row and all rows must be equally
// long.
bool RunThrough(const Kinds& k, int x, int y) {
    const int h = static_cast<int>(k.size());
    const int w = static_cast<int>(k[0].size());
    const std::string& v = k[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    // The bounds are tested before the lookup, since -1 cast to size_t would be a huge index. Off
    // the board counts as not the same, which is what ends the two loops below.
    const auto same = [&](int cx, int cy) {
        return cx >= 0 && cx < w && cy >= 0 && cy < h && k[static_cast<std::size_t>(cy)][static_cast<std::size_t>(cx)] == v;
    };
    // Each direction starts from 1, the piece itself, and adds equal neighbours both ways. In A A
    // A B, asked at x = 2, the step right meets B, the steps left find two more, and run is 3. The
    // count starts afresh for the column, so two across and two down do not add up to a match.
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        int run = 1;
        for (int i = 1; same(x + i * dx, y + i * dy); ++i) ++run;
        for (int i = 1; same(x - i * dx, y - i * dy); ++i) ++run;
        if (run >= 3) return true;
    }
    return false;
}

// The first rightward swap of the level's board that matches (or does not), in scan order.
std::string SwapStep(const Kinds& k, bool matching) {
    for (std::size_t y = 0; y < k.size(); ++y) {
        // x + 1 < size() leaves out the last column, which has no right neighbour, and unlike
        // size() - 1 it cannot wrap round for an empty row.
        for (std::size_t x = 0; x + 1 < k[y].size(); ++x) {
            // Each try works on its own copy, so a swap that does not fit leaves the board
            // unchanged for the next.
            Kinds swapped = k;
            std::swap(swapped[y][x], swapped[y][x + 1]);
            // Both ends are checked, because either of the two moved pieces may complete a run in
            // its new place.
            const bool matches = RunThrough(swapped, static_cast<int>(x), static_cast<int>(y)) ||
                                 RunThrough(swapped, static_cast<int>(x + 1), static_cast<int>(y));
            if (matches == matching) {
                return R"({"step":"swap","from":[)" + std::to_string(x) + "," + std::to_string(y) + "],\"to\":[" +
                       std::to_string(x + 1) + "," + std::to_string(y) + "]}\n";
            }
        }
    }
    // An empty string says that no rightward swap fits; vertical ones are not tried. Callers
    // assert on it, since without the swap line their script would still run but test something
    // else.
    return {};
}

}  // namespace

TEST(SwapStepRunnerTest, BadSwapAndUntilStepsNameTheirLineAndReason) {
    struct Case {
        std::string script;
        std::string error;
    };
    const std::vector<Case> cases{
        {R"({"step":"swap","from":[0,0]})", "line 1: \"to\" must be a cell [x, y]"},
        {R"({"step":"swap","from":[0,"1"],"to":[0,0]})", "line 1: \"from\" must be a cell [x, y]"},
        {R"({"step":"swap","from":[0,0,0],"to":[0,0]})", "line 1: \"from\" must be a cell [x, y]"},
        {R"({"step":"swap","from":[0,0],"to":[1,0]})", "line 1: no active Board"},
        {R"({"step":"load","scene":"Level 1"}
{"step":"swap","from":[0,0],"to":[1,0]})",
         "line 2: no tile at (0,0): the board is not set up yet"},
        {std::string(START_LEVEL_1) + R"({"step":"swap","from":[7,8],"to":[8,8]})", "line 6: (8,8) is outside the 8 x 9 board"},
        {std::string(START_LEVEL_1) + R"({"step":"swap","from":[0,-1],"to":[0,0]})", "line 6: (0,-1) is outside the 8 x 9 board"},
        {R"({"step":"until","what":"still","timeout":1})", "line 1: no active Board"},
        {R"({"step":"until","what":"calm","timeout":1})", "line 1: \"what\" must be \"still\""},
        {R"({"step":"until","what":"still"})", "line 1: \"timeout\" must be a number of seconds"},
        {R"({"step":"until","what":"still","timeout":-1})", "line 1: \"timeout\" must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = RunScript(c.script + "\n");
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        ASSERT_FALSE(r.lines.empty()) << r.err;
        EXPECT_EQ(r.lines.back(), nlohmann::json({{"error", c.error}}));
    }
}

// Three runs with one seed: the first reads the board to find a swap that makes no match, the
// second stops waiting too early, and the third waits long enough.
TEST(SwapStepRunnerTest, ARefusedSwapGlidesBackAndUntilNamesTheRunningTurn) {
    const RunResult first = RunScript(std::string(START_LEVEL_1) + R"({"step":"dump","what":"board"})" "\n");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const Kinds before = KindsOf(first.lines.at(0)["board"]);
    const std::string swap = SwapStep(before, false);
    ASSERT_FALSE(swap.empty());

    // The same seed deals the same board. A refused swap takes 2 x swapTime (1 s): half a
    // second in, the turn still runs; by 2 s it has glided back and spent no move.
    const RunResult r = RunScript(std::string(START_LEVEL_1) + swap + R"({"step":"until","what":"still","timeout":0.5})" "\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.lines.back(), nlohmann::json({{"error", "line 7: the board was not still after 0.5 s (swiping)"}}));

    const RunResult back = RunScript(std::string(START_LEVEL_1) + swap + R"({"step":"until","what":"still","timeout":2}
{"step":"dump","what":"board"}
{"step":"dump","what":"text","object":"MovesLeftText"}
)");
    ASSERT_EQ(back.exitCode, 0) << back.out << back.err;
    // The pieces must be back exactly where they were.
    EXPECT_EQ(KindsOf(back.lines.at(0)["board"]), before);
    EXPECT_EQ(back.lines.at(1)["text"]["value"], "20");
}

TEST(SwapStepRunnerTest, AMatchingSwapClearsAndSpendsOneMoveButADiagonalDragDoesNothing) {
    const RunResult first = RunScript(std::string(START_LEVEL_1) + R"({"step":"dump","what":"board"})" "\n");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const Kinds before = KindsOf(first.lines.at(0)["board"]);
    // true asks for a swap that does make a match; the rest follows the same pattern of reading
    // the board first and replaying it with the same seed.
    const std::string swap = SwapStep(before, true);
    ASSERT_FALSE(swap.empty()) << "a dealt board holds a move";

    const RunResult r = RunScript(std::string(START_LEVEL_1) + swap + R"({"step":"until","what":"still","timeout":60}
{"step":"dump","what":"board"}
{"step":"dump","what":"text","object":"MovesLeftText"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(KindsOf(r.lines.at(0)["board"]), before);
    // One less than the 20 that the refused swap left untouched.
    EXPECT_EQ(r.lines.at(1)["text"]["value"], "19");

    // From (0,0) onto (1,1): the turn never starts, so the board never stops being still.
    const RunResult diagonal = RunScript(std::string(START_LEVEL_1) + R"({"step":"swap","from":[0,0],"to":[1,1]}
{"step":"until","what":"still","timeout":0}
{"step":"seconds","s":2}
{"step":"dump","what":"board"}
{"step":"dump","what":"text","object":"MovesLeftText"}
)");
    ASSERT_EQ(diagonal.exitCode, 0) << diagonal.out << diagonal.err;
    // The script ran two more seconds after the drag, longer than the one second a refused swap
    // takes, so a turn that had started late would have shown in the board or the move count.
    EXPECT_EQ(KindsOf(diagonal.lines.at(0)["board"]), before);
    EXPECT_EQ(diagonal.lines.at(1)["text"]["value"], "20");
}
