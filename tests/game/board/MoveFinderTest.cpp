// The moves the bot may draw from: exactly the swaps the turn would take. Small boards show each
// rule; random boards hold the finder to the board's own FindMatchesAt, swap by swap.

#include <algorithm>
#include <random>
#include <set>

#include "game/board/MoveFinder.h"
#include "tests/game/board/BoardFixture.h"

using namespace orbita;

namespace {

using Pair = std::pair<std::pair<int, int>, std::pair<int, int>>;

// Each move as the pair of its cells, lower-left first; every pair must come in both directions.
std::set<Pair> PairsOf(const std::vector<SwapMove>& moves) {
    std::set<Pair> pairs;
    std::multiset<Pair> directed;
    for (const SwapMove& m : moves) {
        std::pair<int, int> a{m.fromX, m.fromY};
        std::pair<int, int> b{m.toX, m.toY};
        directed.insert({a, b});
        if (b < a) std::swap(a, b);
        pairs.insert({a, b});
    }
    for (const Pair& p : pairs) {
        EXPECT_EQ(directed.count(p), 1u) << "from " << p.first.first << "," << p.first.second;
        EXPECT_EQ(directed.count({p.second, p.first}), 1u) << "back to " << p.first.first << "," << p.first.second;
    }
    EXPECT_EQ(moves.size(), 2 * pairs.size());
    return pairs;
}

}  // namespace

class MoveFinderTest : public BoardFixture {
protected:
    // Like Lay, but '-' is a kind of its own in each cell (A1, B1, ...), so that only the
    // letters shown can form runs; 'c' is a colour bomb.
    void LayDistinct(const std::vector<std::string>& rowsTopFirst) {
        const int h = static_cast<int>(rowsTopFirst.size());
        int distinct = static_cast<int>(MatchValue::A1);
        board->SetupTiles();
        for (int row = 0; row < h; ++row) {
            const std::string& text = rowsTopFirst[static_cast<std::size_t>(row)];
            for (int x = 0; x < static_cast<int>(text.size()); ++x) {
                const char c = text[static_cast<std::size_t>(x)];
                const int y = h - 1 - row;
                if (c == '.') continue;
                if (c == 'c') {
                    PutBomb(x, y, BombType::Color, MatchValue::wild);
                } else {
                    Put(x, y, c == '-' ? static_cast<MatchValue>(distinct++) : KindOf(c));
                }
            }
        }
    }
    std::set<Pair> Pairs(const std::vector<std::string>& rowsTopFirst) {
        MakeBoard(static_cast<int>(rowsTopFirst[0].size()), static_cast<int>(rowsTopFirst.size()));
        LayDistinct(rowsTopFirst);
        return PairsOf(finder.FindAll(board->AllGamePieces()));
    }

    MoveFinder finder;
};

TEST_F(MoveFinderTest, EachRuleOnABoardOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::set<Pair> expected;
    };
    const std::vector<Case> cases{
        {"the odd one out of a row slides in", {"AA-A"}, {{{2, 0}, {3, 0}}}},
        {"a piece from the side completes a column", {"-A", "A-", "-A"}, {{{0, 1}, {1, 1}}}},
        {"a run through the middle of a short board", {"A-A", "-A-", "-B-"}, {{{1, 1}, {1, 2}}}},
        {"runs at both cells from one swap are one move", {"-AB-", "-AB-", "-BA-"}, {{{1, 0}, {2, 0}}}},
        {"None never matches", {"nn-n"}, {}},
        {"a gap takes no swap", {"AA.A"}, {}},
        {"a colour bomb swaps with any piece next to it", {"-.", "c-"}, {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}},
        // As FindMatchesAt walks: at most max(width, height) - 2 steps each way, so on a 3 × 3
        // board a run of three is seen only from its middle cell.
        {"a run reached from its end on a 3 x 3 board", {"---", "A--", "-AA"}, {}},
        {"the same run on a 4 x 3 board", {"----", "A---", "-AA-"}, {{{0, 0}, {0, 1}}}},
        {"a run seen from its middle on a 3 x 3 board", {"---", "-A-", "A-A"}, {{{1, 0}, {1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pairs(c.rows), c.expected);
    }
}

TEST_F(MoveFinderTest, OnRandomBoardsItFindsExactlyTheSwapsTheBoardsOwnMatchingTakes) {
    std::mt19937 random(20270101);
    const std::vector<std::pair<int, int>> sizes{{3, 3}, {4, 3}, {5, 5}, {8, 9}, {9, 4}};
    for (const auto& [w, h] : sizes) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", round " + std::to_string(round));
            MakeBoard(w, h);
            board->SetupTiles();
            // Three kinds for many runs, now and then None, a gap or a colour bomb.
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y) {
                    const int draw = static_cast<int>(random() % 40);
                    if (draw == 0) continue;
                    if (draw == 1) {
                        PutBomb(x, y, BombType::Color, MatchValue::wild);
                    } else {
                        Put(x, y, draw == 2 ? MatchValue::None : static_cast<MatchValue>(draw % 3));
                    }
                }
            }
            std::set<Pair> expected;
            PieceGrid& grid = board->AllGamePieces();
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y) {
                    for (const auto& [tx, ty] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                        if (!grid.Contains(tx, ty) || !grid.At(x, y) || !grid.At(tx, ty)) continue;
                        if (Board::IsColorBomb(grid.At(x, y).Get()) || Board::IsColorBomb(grid.At(tx, ty).Get())) {
                            expected.insert({{x, y}, {tx, ty}});
                            continue;
                        }
                        // The swap as the turn makes it, then the turn's two look-ups.
                        std::swap(grid.At(x, y), grid.At(tx, ty));
                        grid.At(x, y)->SetCoord(x, y);
                        grid.At(tx, ty)->SetCoord(tx, ty);
                        if (!board->FindMatchesAt(x, y, 3).empty() || !board->FindMatchesAt(tx, ty, 3).empty()) {
                            expected.insert({{x, y}, {tx, ty}});
                        }
                        std::swap(grid.At(x, y), grid.At(tx, ty));
                        grid.At(x, y)->SetCoord(x, y);
                        grid.At(tx, ty)->SetCoord(tx, ty);
                    }
                }
            }
            EXPECT_EQ(PairsOf(finder.FindAll(grid)), expected);
        }
    }
}

TEST_F(MoveFinderTest, AFinderKeptAcrossBoardsForgetsTheLastOne) {
    MakeBoard(4, 1);
    LayDistinct({"AA-A"});
    EXPECT_EQ(finder.FindAll(board->AllGamePieces()).size(), 2u);
    MakeBoard(2, 2);
    LayDistinct({"--", "--"});
    EXPECT_TRUE(finder.FindAll(board->AllGamePieces()).empty());
    MakeBoard(3, 1);
    LayDistinct({"c-."});
    EXPECT_EQ(PairsOf(finder.FindAll(board->AllGamePieces())), (std::set<Pair>{{{0, 0}, {1, 0}}}));
}

// What the greedy bot ranks moves by: the pieces the swap's own runs clear.
TEST_F(MoveFinderTest, ClearsCountsThePiecesOfTheSwapsOwnRuns) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        SwapMove move;
        int clears;
    };
    const std::vector<Case> cases{
        {"a run of three", {"AA-A"}, {3, 0, 2, 0}, 3},
        {"a run of five", {"--A--", "AA-AA"}, {2, 1, 2, 0}, 5},
        {"a row of four and a column of three through one cell", {"-A--", "-A--", "A-AA", "-A--"}, {1, 0, 1, 1}, 6},
        {"runs at both cells", {"-AB-", "-AB-", "-BA-"}, {1, 0, 2, 0}, 6},
        {"no run", {"AB-A"}, {0, 0, 1, 0}, 0},
        {"a colour bomb takes every piece of the other's kind", {"A-A", "cA-"}, {0, 0, 1, 0}, 4},
        {"two colour bombs take every piece", {"A--", "cc-"}, {0, 0, 1, 0}, 6},
        {"a cell off the board", {"AA-A"}, {3, 0, 4, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBoard(static_cast<int>(c.rows[0].size()), static_cast<int>(c.rows.size()));
        LayDistinct(c.rows);
        finder.FindAll(board->AllGamePieces());
        EXPECT_EQ(finder.Clears(c.move), c.clears);
    }
}
