// The deadlock test: which windows hold a move, and the whole-board answer.

#include <random>

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Lays out small boards from letters and asks the board's deadlock tester whether a move is left.
// Hand-drawn shapes pin the answer for windows of three, and the helper queries are checked for
// grouping, order and duplicates. The last test fills random boards and compares the whole-board
// answer with a sweep of the window rule over every cell, so the two ways of asking must stay in
// step.
class BoardDeadlockTest : public BoardFixture {
protected:
    bool Deadlocked() { return board->GetBoardDeadlock()->IsDeadlocked(board->AllGamePieces(), 3); }
};

TEST_F(BoardDeadlockTest, MovesThatExistAndMovesThatDoNot) {
    struct Case {
        const char* name;
        std::vector<std::string> shape;  // over a filler in which no window holds a pair
        bool deadlocked;
    };
    // A shape's last row lies on y 0. In the out-of-reach case the pair is at (0,0) and (1,0), and
    // the odd piece at (2,0) has the neighbours (1,0), (3,0) and (2,1), so the A at (3,1) cannot
    // be swapped in.
    const Case cases[] = {
        {"no pair anywhere", {}, true},
        {"a pair and a third above the cell beyond it", {"  A", "AA "}, false},
        {"a pair and a third below the cell beyond it", {"AA ", "  A"}, false},
        {"a pair, a gap and a third beyond the gap", {"AA A"}, false},
        {"a pair with a third in the gap's column", {" A ", "A A"}, false},
        {"a pair and a third out of reach", {"   A", "AA  "}, true},
        {"a standing match", {"AAA"}, false},
        {"None pieces in every place a move would need", {"  n", "nn n", "nnn"}, true},
        {"a pair with an empty cell beyond and a third above it", {"  A", "AA."}, true},
        {"a pair of wild pieces and a third wild", {"  w", "ww "}, false},
    };
    for (const Case& c : cases) {
        MakeBoard(6, 6);
        // The filler letter is (x + 2y) % 5, so three cells in a row differ by 0, 1, 2 and three
        // in a column by 0, 2, 4; a move can come only from the shape.
        Lay(ShapeRows(6, 6, c.shape));
        EXPECT_EQ(Deadlocked(), c.deadlocked) << c.name;
    }
}

TEST_F(BoardDeadlockTest, AColourBombSwapIsNoMoveToTheTest) {
    MakeBoard(6, 6);
    Lay(ShapeRows(6, 6));
    board->ClearPieceAt(2, 2);
    PutBomb(2, 2, BombType::Color, MatchValue::wild);
    EXPECT_TRUE(Deadlocked()) << "swapping the bomb would clear a kind, but the test does not know";
}

TEST_F(BoardDeadlockTest, TheOddPieceIsLookedUpAtItsRecordedCell) {
    MakeBoard(6, 6);
    Lay(ShapeRows(6, 6, {"    A ", "AA    "}));
    EXPECT_TRUE(Deadlocked());
    // The A at (4,1) touches (4,0) but not (2,0), so only the recorded cell brings it into reach.
    board->PieceAt(2, 0)->SetCoord(4, 0);  // the piece beyond the pair records a cell below the A
    EXPECT_FALSE(Deadlocked());
}

TEST_F(BoardDeadlockTest, GroupsAndNeighbours) {
    MakeBoard(3, 3);
    Lay({"GAH", "BIB", "JBK"});
    const BoardDeadlock& d = *board->GetBoardDeadlock();
    auto at = [&](int x, int y) { return PieceRef(board->PieceAt(x, y)); };
    EXPECT_EQ(CellsOf(d.GetMinimumMatches({at(1, 1), at(0, 1), at(1, 2), at(2, 1)}, 2)), (Cells{{0, 1}, {2, 1}}));
    EXPECT_EQ(CellsOf(d.GetMinimumMatches({at(0, 1), at(1, 2), at(2, 1), at(1, 0), at(0, 2), at(0, 2)}, 2)),
              (Cells{{0, 2}, {0, 2}})) << "the last group that is big enough, in order of first appearance";
    EXPECT_TRUE(d.GetMinimumMatches({at(0, 1), at(1, 1)}, 2).empty());
    EXPECT_EQ(CellsOf(d.GetNeighbors(board->AllGamePieces(), 1, 1)), (Cells{{0, 1}, {2, 1}, {1, 2}, {1, 0}}));
    EXPECT_EQ(CellsOf(d.GetNeighbors(board->AllGamePieces(), 0, 0)), (Cells{{1, 0}, {0, 1}}));
    // The cells right of and above (0,0) now hold the same piece, which records (0,1).
    board->AllGamePieces().At(1, 0) = board->PieceAt(0, 1);
    EXPECT_EQ(CellsOf(d.GetNeighbors(board->AllGamePieces(), 0, 0)), (Cells{{0, 1}})) << "each piece once";
    // Three cells from x 1 would end at x 3, off this board, so the list is cut to two.
    EXPECT_EQ(CellsOf(d.GetRowOrColumnList(board->AllGamePieces(), 1, 1, 3, true)), (Cells{{1, 1}, {2, 1}}));
}

// IsDeadlocked runs on a snapshot; it must answer as the window rules do, cell by cell.
TEST_F(BoardDeadlockTest, TheWholeBoardAnswerAgreesWithTheWindowRules) {
    std::mt19937 rng(777);
    int deadlocks = 0;
    int checked = 0;
    for (int round = 0; round < 120; ++round) {
        const int w = 2 + static_cast<int>(rng() % 6);
        const int h = 2 + static_cast<int>(rng() % 6);
        MakeBoard(w, h);
        const char kinds[] = {'A', 'B', 'C', 'D', 'E', 'n', '.'};
        const int spread = round % 3 == 0 ? 7 : 5;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const char k = kinds[static_cast<std::size_t>(rng() % static_cast<unsigned>(spread))];
                if (k != '.') Put(x, y, KindOf(k));
            }
        }
        if (round % 4 == 1) board->AllGamePieces().At(w - 1, h - 1) = board->PieceAt(0, 0);
        // Here a piece's record disagrees with its cell, which a snapshot must carry over as it
        // is.
        if (GamePiece* p = board->PieceAt(w / 2, h / 2); p && round % 5 == 2) p->SetCoord(0, h - 1);
        const BoardDeadlock& d = *board->GetBoardDeadlock();
        for (int length : {2, 3, 4}) {
            bool any = false;
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y) {
                    // The call stands before the || so that it runs for each cell even after a
                    // move was found.
                    any = d.HasMoveAt(board->AllGamePieces(), x, y, length, true) || any;
                    any = d.HasMoveAt(board->AllGamePieces(), x, y, length, false) || any;
                }
            }
            EXPECT_EQ(board->GetBoardDeadlock()->IsDeadlocked(board->AllGamePieces(), length), !any)
                << "round " << round << " length " << length;
            deadlocks += any ? 0 : 1;
            ++checked;
        }
    }
    // There are 120 rounds of three lengths, 360 answers, so deadlocks must lie between 37 and
    // 323.
    EXPECT_GT(deadlocks, checked / 10) << "the boards cover both answers";
    EXPECT_LT(deadlocks, checked - checked / 10);
}
