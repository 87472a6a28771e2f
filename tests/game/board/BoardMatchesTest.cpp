// Match finding: runs from a cell, through a cell, over the whole board, and the small queries.

#include <functional>
#include <random>
#include <utility>

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Lays small boards from rows of letters and checks which pieces are reported as matched, in what
// order, and from which cells a run can be seen at all. The earlier tests pin the search from a
// single cell. Two random tests then use that search as the yardstick: its lists, merged in scan
// order, must equal what the whole-board search returns. The last test also checks the deadlock
// answer and puts one board through a chain of random changes, so each step starts from what the
// steps before it left behind.
class BoardMatchesTest : public BoardFixture {};

// A search walks at most M - 2 steps out from its start, and M is 8 in these cases, so six steps.
// From x = 0 it reaches x = 6 and lists 7 pieces, missing the far end; from x = 1 it goes six
// steps right and one left and lists all 8.
TEST_F(BoardMatchesTest, AFullLineIsSeenWholeOnlyFromInside) {
    struct Case {
        int w, h;
        bool row;  // a full row at y = 2, else a full column at x = 2
        int from;  // the start along the line
        std::size_t listed;
    };
    const Case cases[] = {
        {8, 6, true, 0, 7}, {8, 6, true, 7, 7},  {8, 6, true, 3, 8},  {8, 6, true, 1, 8},  {8, 8, true, 0, 7},
        {8, 8, true, 4, 8}, {8, 8, false, 0, 7}, {8, 8, false, 7, 7}, {8, 8, false, 5, 8},
    };
    for (const Case& c : cases) {
        auto rows = ShapeRows(c.w, c.h);
        for (int i = 0; i < (c.row ? c.w : c.h); ++i) {
            // The strings run from the top row down, so cell (x, y) is rows[h - 1 - y][x]: with h
            // = 6, the row at y = 2 is the string at index 3.
            if (c.row)
                rows[static_cast<std::size_t>(c.h - 1 - 2)][static_cast<std::size_t>(i)] = 'A';
            else
                rows[static_cast<std::size_t>(c.h - 1 - i)][2] = 'A';
        }
        MakeBoard(c.w, c.h);
        Lay(rows);
        const int x = c.row ? c.from : 2;
        const int y = c.row ? 2 : c.from;
        const PieceList found = board->FindMatchesAt(x, y, 3);
        ASSERT_EQ(found.size(), c.listed) << c.w << "x" << c.h << (c.row ? " row from " : " column from ") << c.from;
        EXPECT_EQ(found.front().Get(), board->PieceAt(x, y)) << "the cell's own piece comes first";
    }
}

// From (1, 2) just the row counts: column 1 has an E above and a B below, and the column of A
// through x = 2 is not followed. From (2, 2) both lines are long enough, four in the row and four
// in the column, and the shared centre makes it 7 instead of 8.
TEST_F(BoardMatchesTest, ACellListIsItsPieceThenRightLeftUpDownOutward) {
    MakeBoard(5, 5);
    Lay({"BCADE", "DEAFB", "AAAAB", "CBAEF", "EFBCD"});
    EXPECT_EQ(CellsOf(board->FindMatchesAt(1, 2, 3)), (Cells{{1, 2}, {2, 2}, {3, 2}, {0, 2}}));
    EXPECT_EQ(CellsOf(board->FindMatchesAt(2, 2, 3)), (Cells{{2, 2}, {3, 2}, {1, 2}, {0, 2}, {2, 3}, {2, 4}, {2, 1}}))
        << "a cross: both runs, the shared piece once";
    // The answer depends on the list handed in and not on the board: the same cross is a corner
    // from its centre and a plain line from (1, 2).
    EXPECT_TRUE(Board::IsCornerMatch(board->FindMatchesAt(2, 2, 3)));
    EXPECT_FALSE(Board::IsCornerMatch(board->FindMatchesAt(1, 2, 3)));
}

// Row and column are judged apart, and each needs three pieces of its own. The two plus two L has
// three A pieces but two along each line, so nothing is listed; the T has 3 + 3 with one shared,
// so 5. A straight five has the same count without being a corner, so size cannot tell the two
// apart.
TEST_F(BoardMatchesTest, ShapesThatAreAndAreNotMatches) {
    struct Case {
        const char* name;
        std::vector<std::string> shape;  // drawn at the lower left; ' ' keeps the filler
        int x, y;
        std::size_t listed;
        bool corner;
    };
    const Case cases[] = {
        {"three in a row", {"AAA"}, 0, 0, 3, false},
        {"two in a row", {"AA"}, 0, 0, 0, false},
        {"two plus two L", {"A ", "AA"}, 0, 0, 0, false},
        {"T through its top", {"AAA", " A ", " A "}, 1, 2, 5, true},
        {"L through its corner", {"A  ", "A  ", "AAA"}, 0, 0, 5, true},
        {"straight five", {"AAAAA"}, 2, 0, 5, false},
        {"None never matches", {"nnn"}, 1, 0, 0, false},
        {"wild matches wild", {"www"}, 1, 0, 3, false},
        {"wild is no wildcard", {"wAA"}, 1, 0, 0, false},
        {"an empty cell breaks a run", {"AA.A"}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Six wide: a run of three is seen from its end only when M - 2 >= 2.
        MakeBoard(6, 6);
        Lay(ShapeRows(6, 6, c.shape));
        const PieceList found = board->FindMatchesAt(c.x, c.y, 3);
        EXPECT_EQ(found.size(), c.listed) << c.name;
        EXPECT_EQ(Board::IsCornerMatch(found), c.corner) << c.name;
    }
}

// From (0, 1) the walk gathers two of the three pieces needed, while (1, 1) takes one step each
// way and has all three. The whole-board search still finds the run because it asks the middle
// cell too.
TEST_F(BoardMatchesTest, OnASmallBoardARunIsSeenOnlyFromItsMiddle) {
    MakeBoard(3, 3);
    Lay({"BCD", "AAA", "CDB"});
    EXPECT_TRUE(board->FindMatchesAt(0, 1, 3).empty()) << "M - 2 = 1 step from an end";
    EXPECT_EQ(board->FindMatchesAt(1, 1, 3).size(), 3u);
    EXPECT_EQ(board->FindAllMatches().size(), 3u);
}

TEST_F(BoardMatchesTest, NoneRowsNeverMatchAnywhere) {
    MakeBoard(6, 3);
    Lay({"nnnnnn", "nnnnnn", "ABCDEF"});
    EXPECT_TRUE(board->FindAllMatches().empty());
    // The neighbour at (1, 2) is None as well and a run of 2 is enough here, so the kind alone is
    // what refuses this start.
    EXPECT_FALSE(board->FindMatches(0, 2, {1, 0}, 1 + 1).has_value()) << "a None piece starts nothing";
}

// Clamped to (1, 0), the first walk lists x = 0, 1 and 2 and stops, so the fourth A is left out.
// Rounding 0.9 up would give that same run, which is why truncation shows. The start at (9, 0) is
// refused even with a minimum length of 1.
TEST_F(BoardMatchesTest, SearchDirectionsAreClampedThenTruncated) {
    MakeBoard(4, 1);
    Lay({"AAAA"});
    EXPECT_EQ(board->FindMatches(0, 0, {5, 0}, 2)->size(), 3u) << "(5, 0) steps like (1, 0), at most M - 2 times";
    EXPECT_FALSE(board->FindMatches(0, 0, {0.9f, 0}, 2).has_value()) << "0.9 truncates to no step";
    EXPECT_FALSE(board->FindMatches(9, 0, {1, 0}, 1).has_value()) << "out of bounds";
}

TEST_F(BoardMatchesTest, ListFormUsesEachPieceRecordedCellAndSkipsAbsentEntries) {
    MakeBoard(4, 4);
    Lay({"BCDE", "CDEB", "AAAC", "BCDE"});
    GamePiece* moved = board->PieceAt(3, 3);
    moved->SetCoord(1, 1);  // records a cell of the run
    // The moved piece is the E standing at (3, 3), where it has no run. The search starts from its
    // recorded cell (1, 1) and returns what the grid holds there, so the E itself is not in the
    // result. The B at (0, 3) adds nothing.
    const PieceList found = board->FindMatchesAt(PieceList{nullptr, moved, board->PieceAt(0, 3)}, 3);
    EXPECT_EQ(CellsOf(found), (Cells{{1, 1}, {2, 1}, {0, 1}}));
}

TEST_F(BoardMatchesTest, DestroyedPiecesDropOutOnceTheFrameEnds) {
    MakeBoard(4, 2);
    Lay({"BCDE", "AAAB"});
    // Destruction takes hold when the frame ends. Then cell (1, 0) reads as empty and leaves A,
    // gap, A, though no board method was called in between.
    engine->Destroy(&board->PieceAt(1, 0)->GetGameObject());
    EXPECT_EQ(board->FindAllMatches().size(), 3u) << "readable until the end of the frame";
    Frames(1);
    EXPECT_TRUE(board->FindAllMatches().empty());
    EXPECT_TRUE(board->FindMatchesAt(0, 0, 3).empty());
}

// The whole-board walk runs on a snapshot; it must give exactly the union of the cell lists.
TEST_F(BoardMatchesTest, AllMatchesIsTheUnionOfEveryCellListInScanOrder) {
    // The standard fixes the sequence of mt19937 for a seed, so the same 40 boards come up on each
    // run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round) {
        // Sides are 3 to 9, so some boards can be too small to show a run from its end and others
        // not.
        const int w = 3 + static_cast<int>(rng() % 7);
        const int h = 3 + static_cast<int>(rng() % 7);
        MakeBoard(w, h);
        // A fills two of the six places, about a third of the cells, so that runs do come up; None
        // and empty cells break them.
        const char kinds[] = {'A', 'A', 'B', 'C', 'n', '.'};
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const char k = kinds[rng() % 6];
                if (k != '.') Put(x, y, KindOf(k));
            }
        }
        // A piece held by two cells, as the keyboard aid leaves it.
        if (GamePiece* p = board->PieceAt(0, 0); p && round % 2 == 0) board->AllGamePieces().At(1, 0) = p;
        PieceList expected;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) UnionInto(expected, board->FindMatchesAt(x, y, 3));
        }
        const PieceList all = board->FindAllMatches();
        // This has to be an ASSERT: the loop below indexes expected with positions taken from all
        // and would read past its end if it were shorter.
        ASSERT_EQ(all.size(), expected.size()) << "round " << round;
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].Get(), expected[i].Get()) << "round " << round;
    }
}

TEST_F(BoardMatchesTest, ValueQueries) {
    MakeBoard(3, 2);
    Lay({"ABA", "nAC"});
    EXPECT_EQ(Board::FindMatchValue({}), MatchValue::None);
    EXPECT_EQ(Board::FindMatchValue({nullptr, board->PieceAt(2, 0)}), MatchValue::C);
    EXPECT_EQ(CellsOf(board->FindAllMatchValue(MatchValue::A)), (Cells{{0, 1}, {1, 0}, {2, 1}})) << "x outer, y inner";
    // None is a kind that a piece can have, here the one at (0, 0), and also the answer for a list
    // without pieces.
    EXPECT_EQ(CellsOf(board->FindAllMatchValue(MatchValue::None)), (Cells{{0, 0}}));

    const std::vector<engine::TemplateRef> templates{{"RowA"}, {}, {"ColumnB"}, {"RowB"}};
    EXPECT_FALSE(board->FindGamePieceByMatchValue(templates, MatchValue::None));
    EXPECT_EQ(board->FindGamePieceByMatchValue(templates, MatchValue::B).name, "ColumnB") << "the first in array order";
    EXPECT_FALSE(board->FindGamePieceByMatchValue(templates, MatchValue::C));
}

// The board keeps the kinds of its grid cell by cell instead of reading every piece per walk.
// Whatever changes the grid or a piece on it, the walks must answer as a fresh read would.
TEST_F(BoardMatchesTest, TheKeptKindsFollowEveryChangeToTheGridAndItsPieces) {
    std::mt19937 rng(2024);
    MakeBoard(6, 6, "", "ABC");
    board->SetupBoard();
    Frames(40);
    // Braces make the two rng() calls run from left to right, so x is drawn before y with each
    // compiler. With round brackets that order would be open, and the seed would no longer fix the
    // run.
    const auto cell = [&] { return std::pair{static_cast<int>(rng() % 6), static_cast<int>(rng() % 6)}; };
    // The entries are stored here and run later, one picked at random per step. They reach the
    // grid by different routes: board methods, a piece's own methods, destruction by the engine,
    // and a direct write to a cell. A new way of changing the grid belongs in this list.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"clear",
         [&] {
             auto [x, y] = cell();
             board->ClearPieceAt(x, y);
         }},
        {"collapse", [&] { board->CollapseColumn(static_cast<int>(rng() % 6)); }},
        {"refill", [&] { board->FillBoard(0, 0); }},
        {"recolour",
         [&] {
             auto [x, y] = cell();
             auto [a, b] = cell();
             if (GamePiece* p = board->PieceAt(x, y)) p->ChangeColor(board->PieceAt(a, b));
         }},
        {"record another cell",
         [&] {
             auto [x, y] = cell();
             auto [a, b] = cell();
             if (GamePiece* p = board->PieceAt(x, y)) p->SetCoord(a, b);
         }},
        {"place into a second cell",
         [&] {
             auto [x, y] = cell();
             auto [a, b] = cell();
             // The piece already has a cell, so afterwards two cells may hold it while it records
             // just one of them.
             if (GamePiece* p = board->PieceAt(x, y)) board->PlaceGamePiece(p, a, b);
         }},
        {"destroy in place",
         [&] {
             auto [x, y] = cell();
             // The effect comes later than the call: the cell reads as empty once a frame has
             // ended, with other changes possibly made in between.
             if (GamePiece* p = board->PieceAt(x, y)) engine->Destroy(&p->GetGameObject());
         }},
        {"write the grid",
         [&] {
             auto [x, y] = cell();
             board->AllGamePieces().At(x, y).Reset();
         }},
        {"colour bomb",
         [&] {
             auto [x, y] = cell();
             board->MakeColorBombBooster(x, y);
         }},
        {"next frame", [&] { Frames(1); }},
    };
    for (int step = 0; step < 600; ++step) {
        const auto& [name, change] = changes[rng() % changes.size()];
        change();
        // Put every piece back into the cell it records now and then, so that the plain case
        // (each piece in the one cell it records) comes back and is followed again.
        if (step % 25 == 24) {
            // The frame comes first so that pieces destroyed in place read as null below and are
            // not placed again.
            Frames(1);
            for (int c = 0; c < board->AllGamePieces().Size(); ++c) {
                if (GamePiece* p = board->AllGamePieces()[c].Get()) board->PlaceGamePiece(p, p->xIndex, p->yIndex);
            }
        }
        // -1 means that no cell is out of step. It is asked before the searches, so a stale kind
        // shows up here and not as a puzzling match list.
        ASSERT_EQ(board->CellOutOfStep(), -1) << "after " << name << " at step " << step;
        PieceList expected;
        for (int x = 0; x < 6; ++x) {
            for (int y = 0; y < 6; ++y) UnionInto(expected, board->FindMatchesAt(x, y, 3));
        }
        const PieceList all = board->FindAllMatches();
        ASSERT_EQ(CellsOf(all), CellsOf(expected)) << "after " << name << " at step " << step;
        bool anyMove = false;
        BoardDeadlock& d = *board->GetBoardDeadlock();
        for (int x = 0; x < 6; ++x) {
            for (int y = 0; y < 6; ++y) {
                // The call stands left of ||, so all 36 cells are asked with both values of the
                // flag even after a move was found. The grid is read as const, so asking does not
                // use the access that can write to a cell.
                anyMove = d.HasMoveAt(std::as_const(*board).AllGamePieces(), x, y, 3, true) || anyMove;
                anyMove = d.HasMoveAt(std::as_const(*board).AllGamePieces(), x, y, 3, false) || anyMove;
            }
        }
        ASSERT_EQ(d.IsDeadlocked(std::as_const(*board).AllGamePieces(), 3), !anyMove)
            << "after " << name << " at step " << step;
    }
}
