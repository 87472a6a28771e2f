// The board scene from outside: the runner loads BoardTest, sets the board up with a call step
// and dumps it cell by cell.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// The dump stores rows first, so the indexes swap: (4,6) is cells[6][4]. The result refers into
// the board passed in and must not outlive it.
const nlohmann::json& Cell(const nlohmann::json& board, int x, int y) { return board["cells"][y][x]; }

// The piece kind at (x, y) when it is a normal piece, else empty.
std::string NormalKind(const nlohmann::json& board, int x, int y) {
    // The is_object test guards the lookup after it, because an empty cell's piece is null and has
    // no kind.
    const auto& piece = Cell(board, x, y)["piece"];
    return piece.is_object() && piece["kind"] == "piece" ? piece["value"].get<std::string>() : "";
}

}  // namespace

// Four seeds give four different fillings, while the obstacle and breakable counts belong to the
// layout and must come out the same each time.
TEST(BoardRunnerTest, AFilledBoardHasNoReadyMadeRunsAndEmptyObstacles) {
    for (const char* seed : {"1", "2", "3", "4"}) {
        TempDir data;
        auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--scene", "BoardTest", "--seed", seed},
                           R"({"step":"call","object":"Board","component":"Board","action":"SetupBoard"}
{"step":"frames","n":40}
{"step":"dump","what":"board"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        const auto& board = r.lines[0]["board"];
        ASSERT_EQ(board["width"], 9);
        ASSERT_EQ(board["height"], 9);
        ASSERT_EQ(board["cells"].size(), 9u);
        int obstacles = 0;
        int breakables = 0;
        for (int y = 0; y < 9; ++y) {
            ASSERT_EQ(board["cells"][y].size(), 9u);
            for (int x = 0; x < 9; ++x) {
                const auto& cell = Cell(board, x, y);
                // An obstacle must hold no piece, so the loop moves on before the checks below,
                // which would stop the test on a null piece.
                if (cell["tile"] == "Obstacle") {
                    ++obstacles;
                    EXPECT_TRUE(cell["piece"].is_null()) << "obstacle " << x << "," << y;
                    continue;
                }
                breakables += cell["tile"] == "Breakable" ? 1 : 0;
                ASSERT_TRUE(cell["piece"].is_object()) << "seed " << seed << " cell " << x << "," << y;
                // The piece keeps its own coordinates; they have to agree with the cell it was
                // found in.
                EXPECT_EQ(cell["piece"]["x"], x);
                EXPECT_EQ(cell["piece"]["y"], y);
                const std::string kind = NormalKind(board, x, y);
                // Without this skip, three neighbours that are not normal pieces would all give an
                // empty kind and pass for a run.
                if (kind.empty()) continue;
                // Looking left and below is enough, since the last cell of any run sees the two
                // before it: a run over x = 3, 4, 5 is caught at x = 5. The bounds test keeps the
                // indexes from going negative.
                const bool left = x >= 2 && NormalKind(board, x - 1, y) == kind && NormalKind(board, x - 2, y) == kind;
                const bool below = y >= 2 && NormalKind(board, x, y - 1) == kind && NormalKind(board, x, y - 2) == kind;
                EXPECT_FALSE(left || below) << "seed " << seed << ": " << kind << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(obstacles, 3);
        EXPECT_EQ(breakables, 5);
    }
}

// Parsed json sorts its members by name and compares them without regard to order, so the order
// itself can only be checked in the raw output text.
TEST(BoardRunnerTest, TheDumpNamesEveryMemberInItsDocumentedOrder) {
    TempDir data;
    auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--scene", "BoardTest"},
                       R"({"step":"dump","what":"board"}
{"step":"call","object":"Board","component":"Board","action":"SetupBoard"}
{"step":"dump","what":"board"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    EXPECT_EQ(r.lines[0]["board"]["cells"][0][0], nlohmann::json::parse(R"({"tile":null,"breakable":0,"piece":null})"))
        << "before set-up every cell is empty";
    // Each dump is one line, so the second starts right after the first line break.
    const std::string second = r.out.substr(r.out.find('\n') + 1);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(second.rfind(R"({"board":{"width":9,"height":9,"cells":[[{"tile":)", 0), 0u) << second.substr(0, 80);
    const auto& bomb = r.lines[1]["board"]["cells"][6][4]["piece"];
    EXPECT_EQ(bomb, nlohmann::json::parse(R"({"value":"wild","kind":"bomb","bomb":"Color","x":4,"y":6})"))
        << "the layout's colour bomb";
    EXPECT_NE(second.find(R"({"tile":"Breakable","breakable":2,"piece":{"value":)"), std::string::npos);
}
