// Boosters and the shop through the runner: uses bought in the Shop scene, a booster of the level
// HUD dragged onto Level 1's board as a finger would, the drag step's errors, and five more moves
// bought after a loss.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Each call plays in its own data folder, so coins, boosters and wins stored by one run can't
// reach the next. The fixed seed deals the same board every time, which the fixed cells in the
// scripts rely on.
RunResult RunWithBooster(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"}, script);
}

// Gives -1 for a key that was never stored, which keeps "nothing written" apart from a stored 0;
// the checks on "Level 1win" depend on that difference.
int Setting(const nlohmann::json& dump, const std::string& key) {
    const auto& settings = dump["settings"];
    return settings.contains(key) ? settings[key]["int"].get<int>() : -1;
}

// Prints two lines, the coins left and then the booster's count, so the output of steps appended
// by a test starts at lines[2]. The closing newline has to stay, since those steps are joined
// straight on. With 100 coins and 25 left, the purchase costs 75 and gives three uses, which must
// survive the change of scene from the shop to the level.
constexpr const char* BUY_AND_START = R"({"step":"load","scene":"Shop"}
{"step":"setInt","key":"coinValue","value":100}
{"step":"frames","n":2}
{"step":"click","object":"BoostersCard"}
{"step":"click","object":"BuyBoosterOne"}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"until","what":"still","timeout":5}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"BoosterOneCount"}
)";

}  // namespace

TEST(BoosterRunnerTest, UsesBoughtInTheShopClearAPieceOfLevelOneAndCountDown) {
    // The booster is first clicked and then dragged off the board, and the settings are dumped
    // only after both, so the unchanged count of 3 covers a plain click as well.
    const RunResult r = RunWithBooster(std::string(BUY_AND_START) + R"({"step":"click","object":"BoosterOne"}
{"step":"drag","object":"BoosterOne","to":"off"}
{"step":"dump","what":"settings"}
{"step":"drag","object":"BoosterOne","to":[3,4]}
{"step":"seconds","s":0.3}
{"step":"dump","what":"board"}
{"step":"until","what":"still","timeout":10}
{"step":"seconds","s":2}
{"step":"dump","what":"text","object":"BoosterOneCount"}
{"step":"dump","what":"text","object":"ScoreText"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Two lines from the shared opening and five from this script. The assertion stops the test
    // here, so the indexing below stays in range.
    ASSERT_EQ(r.lines.size(), 7u) << r.out;
    EXPECT_EQ(r.lines[0]["text"]["value"], "25") << "the shop shows what is left";
    EXPECT_EQ(r.lines[1]["text"]["value"], "3");
    EXPECT_EQ(Setting(r.lines[2], "boosterOneValue"), 3) << "a drag off the board uses nothing";
    // Cells are indexed by row and then column, the reverse of the step's order: the drag to [3,4]
    // is read back as cells[4][3]. The dump comes 0.3 s after the drop, before another piece can
    // fill the cell.
    EXPECT_TRUE(r.lines[3]["board"]["cells"][4][3]["piece"].is_null()) << "the piece is gone before the column falls";
    EXPECT_EQ(r.lines[4]["text"]["value"], "2");
    EXPECT_NE(r.lines[5]["text"]["value"], "0") << "the cleared piece scored";
    EXPECT_EQ(Setting(r.lines[6], "boosterOneValue"), 2);
}

TEST(BoosterRunnerTest, ABadDragIsAnErrorThatNamesItsCause) {
    struct Case {
        const char* what;
        const char* step;
        // A fragment of the expected message, searched for inside the reported error.
        const char* error;
    } cases[] = {
        {"no such object", R"({"step":"drag","object":"Nobody","to":[0,0]})", "no active UI object \"Nobody\""},
        {"a cell off the board", R"({"step":"drag","object":"BoosterOne","to":[40,0]})", "no tile at (40,0)"},
        {"a bad target", R"({"step":"drag","object":"BoosterOne","to":"up"})", "\"to\" must be a cell"},
        {"an object that takes no press", R"({"step":"drag","object":"BoosterOneCount","to":[0,0]})",
         "lands on the UI object \"BoosterOne\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The purchase runs first so that the level is in play with a usable booster, leaving the
        // appended drag as the step that fails.
        const RunResult r = RunWithBooster(std::string(BUY_AND_START) + c.step + "\n");
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_FALSE(r.lines.empty());
        // The error is the last line, after the two good dumps. A line without an "error" key
        // yields an empty string, which fails the check instead of throwing.
        EXPECT_NE(r.lines.back().value("error", std::string()).find(c.error), std::string::npos) << r.lines.back();
    }
}

TEST(BoosterRunnerTest, TheAddTimeBoosterShowsOnlyOnALevelCountedInSeconds) {
    const RunResult r = RunWithBooster(R"({"step":"load","scene":"Level 1"}
{"step":"frames","n":2}
{"step":"dump","what":"objects"}
{"step":"load","scene":"Level 2"}
{"step":"frames","n":2}
{"step":"dump","what":"objects"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    const auto shown = [](const nlohmann::json& dump, const std::string& name) {
        for (const auto& o : dump["objects"]) {
            if (o["name"] == name) return true;
        }
        return false;
    };
    // These controls appear on both levels, so a missing BoosterTwo below can't be explained by an
    // empty dump or a HUD that had not loaded.
    for (const char* name : {"BoosterOne", "BoosterThree", "PauseButton"}) {
        EXPECT_TRUE(shown(r.lines[0], name)) << name;
        EXPECT_TRUE(shown(r.lines[1], name)) << name;
    }
    EXPECT_FALSE(shown(r.lines[0], "BoosterTwo")) << "a moves level";
    EXPECT_TRUE(shown(r.lines[1], "BoosterTwo")) << "a timed level";
}

TEST(BoosterRunnerTest, ALostMovesLevelTakesFiveMoreMovesThenAWinIsStoredOnce) {
    // Taking away 1000 moves forces the loss without playing the level out. Later the score is
    // raised by 5000 to force the win, after a real swap has been made with the bought moves.
    const RunResult r = RunWithBooster(R"({"step":"setInt","key":"coinValue","value":40}
{"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"until","what":"still","timeout":5}
{"step":"call","component":"LevelGoal","action":"AddMove","args":[-1000]}
{"step":"seconds","s":2}
{"step":"click","object":"MoreMovesButton"}
{"step":"dump","what":"settings"}
{"step":"seconds","s":2}
{"step":"dump","what":"objects"}
{"step":"call","object":"BoosterOne","component":"Booster","action":"AddMoveFive"}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"MovesLeftText"}
{"step":"dump","what":"settings"}
{"step":"swap","from":[0,0],"to":[1,0]}
{"step":"until","what":"still","timeout":10}
{"step":"call","component":"ScoreManager","action":"AddScore","args":[5000]}
{"step":"seconds","s":3}
{"step":"dump","what":"hud"}
{"step":"dump","what":"settings"}
{"step":"click","object":"MessageButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 8u) << r.out;
    // The settings are dumped straight after the click, so the price is taken at once: 40 coins
    // less 40 leaves 0.
    EXPECT_EQ(Setting(r.lines[0], "coinValue"), 0) << "bought inside the lose window's first second, before its fade";
    int windows = 0;
    for (const auto& o : r.lines[1]["objects"]) {
        if (o["name"] != "MessageWindow") continue;
        ++windows;
        EXPECT_GE(o["rect"][1].get<double>(), 960.0) << "the lose window has gone below the screen";
    }
    // Without this count, a dump holding no MessageWindow would skip the position check above and
    // pass.
    EXPECT_EQ(windows, 1);
    // Exactly 5 shows two things: the 1000 moves taken away leave no debt behind, and the direct
    // AddMoveFive call added nothing, or the text would read 10.
    EXPECT_EQ(r.lines[2]["text"]["value"], "5");
    // The button has left with its window; what it calls sells nothing during play either.
    EXPECT_EQ(Setting(r.lines[3], "coinValue"), 0) << "a second offer sells nothing during play";
    EXPECT_EQ(Setting(r.lines[3], "Level 1win"), -1) << "nothing stored for the loss";
    // The swap may score too, so the total is read from the HUD and compared with the stored high
    // score, not fixed at 5000.
    const int score = r.lines[4]["hud"]["score"].get<int>();
    EXPECT_GE(score, 5000);
    EXPECT_EQ(Setting(r.lines[5], "Level 1win"), 1);
    EXPECT_EQ(Setting(r.lines[5], "HighScore"), score);
    EXPECT_EQ(Setting(r.lines[5], "coinValue"), 3) << "the first win's coins, once";
    EXPECT_EQ(r.lines[6]["scene"]["buildIndex"], 2) << "the next level after one press";
    // The same values are read again after the next level has loaded. Storing the win a second
    // time on the way out would show here as 6 coins instead of 3.
    EXPECT_EQ(Setting(r.lines[7], "HighScore"), score) << "stored once";
    EXPECT_EQ(Setting(r.lines[7], "coinValue"), 3);
}
