// Bombs: which bomb a match leaves, arming it, what blasts reach, the colour-bomb booster.

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Drives a board laid out by hand and calls its bomb functions directly, so no cascade or player
// input takes part. Each test builds a board, lays pieces in text rows whose last row is y = 0,
// then checks returned lists or the grid. DropBomb and MakeBomb only create the object;
// ActivateBomb is what enters it into the grid. GetBombedPieces takes a list and returns what the
// bombs in that list reach, so a chain advances one call at a time.
class BoardBombsTest : public BoardFixture {
protected:
    static const Bomb* BombOf(const engine::GameObject* o) { return o ? o->GetComponent<Bomb>() : nullptr; }
};

TEST_F(BoardBombsTest, TheMatchAndTheSwapDirectionChooseTheBomb) {
    struct Case {
        const char* name;
        std::vector<std::string> shape;
        int x, y;
        engine::Vec2 swap;
        BombType made;  // None: no bomb
        MatchValue kind;
    };
    // With four in a line the swap direction decides, not the line's own: four down with a
    // horizontal swap still gives a Row bomb. Five straight gives a Color bomb of kind wild, while
    // the others keep the matched kind. A T or L gives Adjacent.
    const Case cases[] = {
        {"four across, horizontal swap", {"AAAA"}, 0, 0, {1, 0}, BombType::Row, MatchValue::A},
        {"four across, vertical swap", {"AAAA"}, 1, 0, {0, -1}, BombType::Column, MatchValue::A},
        {"four down, horizontal swap", {"B", "B", "B", "B"}, 0, 0, {-1, 0}, BombType::Row, MatchValue::B},
        {"five straight", {"AAAAA"}, 2, 0, {1, 0}, BombType::Color, MatchValue::wild},
        {"T through the cell", {"BBB", " B ", " B "}, 1, 2, {0, 1}, BombType::Adjacent, MatchValue::B},
        {"L through the cell", {"A  ", "A  ", "AAA"}, 0, 0, {1, 0}, BombType::Adjacent, MatchValue::A},
        {"three", {"AAA"}, 0, 0, {1, 0}, BombType::None, MatchValue::None},
        {"four of a kind without a bomb template", {"CCCC"}, 0, 0, {1, 0}, BombType::None, MatchValue::None},
        {"a cross of a kind without a bomb template", {" C ", "CCC", " C "}, 1, 1, {1, 0}, BombType::None,
         MatchValue::None},
    };
    for (const Case& c : cases) {
        MakeBoard(6, 6);
        Lay(ShapeRows(6, 6, c.shape));
        // Taken before the drop, so that the later check can show the cell still holds the same
        // piece.
        GamePiece* matched = board->PieceAt(c.x, c.y);
        engine::GameObject* made = board->DropBomb(c.x, c.y, c.swap, board->FindMatchesAt(c.x, c.y, 3));
        if (c.made == BombType::None) {
            EXPECT_EQ(made, nullptr) << c.name;
            continue;
        }
        const Bomb* bomb = BombOf(made);
        // Stops the whole test on null, because the checks below dereference the bomb.
        ASSERT_NE(bomb, nullptr) << c.name;
        EXPECT_EQ(bomb->bombType, c.made) << c.name;
        EXPECT_EQ(bomb->matchValue, c.kind) << c.name;
        EXPECT_EQ(bomb->GetBoard(), board) << c.name;
        EXPECT_EQ(std::pair(bomb->xIndex, bomb->yIndex), std::pair(c.x, c.y)) << c.name;
        EXPECT_EQ(made->GetTransform().Position(), (engine::Vec3{float(c.x), float(c.y), 0})) << c.name;
        EXPECT_EQ(board->PieceAt(c.x, c.y), matched) << "not in the grid until armed: " << c.name;
        EXPECT_EQ(&made->GetTransform().Parent()->GetGameObject(), &board->GetGameObject()) << c.name;
    }
}

TEST_F(BoardBombsTest, ArmingPutsTheBombIntoTheCellUnderItsPicture) {
    MakeBoard(4, 3);
    Lay(ShapeRows(4, 3));
    engine::GameObject* bomb = board->MakeBomb({"RowA"}, 2, 1);
    // Column 4 is one past the end of a board 4 wide, and the next call offers no template; both
    // give null.
    EXPECT_EQ(board->MakeBomb({"RowA"}, 4, 1), nullptr);
    EXPECT_EQ(board->MakeBomb({}, 1, 1), nullptr);
    // Rounding would pick column 3 for 2.7; truncation gives cell (2,1).
    bomb->GetTransform().SetPosition({2.7f, 1.2f, 0});
    board->ActivateBomb(bomb);
    EXPECT_EQ(board->PieceAt(2, 1), bomb->GetComponent<GamePiece>()) << "x and y truncated";
    // Column 5 is off the board, so this call and the null one must leave the bomb in (2,1).
    bomb->GetTransform().SetPosition({5, 1, 0});
    board->ActivateBomb(bomb);
    board->ActivateBomb(nullptr);
    EXPECT_EQ(board->PieceAt(2, 1), bomb->GetComponent<GamePiece>());
}

TEST_F(BoardBombsTest, AnAdjacentBombBlastsItsSquareClippedToTheBoard) {
    MakeBoard(4, 4);
    Lay({"GHIJ", "HIJG", "IJG.", "JGHI"});
    const PieceList corner = board->GetBombedPieces({PutBomb(0, 0, BombType::Adjacent)});
    EXPECT_EQ(CellsOf(corner), (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // The square spans x 2 to 3 and y 1 to 3: six cells, with the hole at (3,1) reported as
    // (-1,-1).
    const PieceList edge = board->GetBombedPieces({PutBomb(3, 2, BombType::Adjacent)});
    EXPECT_EQ(CellsOf(edge), (Cells{{2, 1}, {2, 2}, {2, 3}, {-1, -1}, {3, 2}, {3, 3}})) << "(3, 1) is empty";
    board->ClearPieceAt(3, 2);
    PutBomb(1, 1, BombType::Adjacent);
    const PieceList blast = board->GetBombedPieces({board->PieceAt(1, 1)});
    // The square also holds the bomb at (0,0), which adds nothing to the nine.
    EXPECT_EQ(blast.size(), 9u);
    board->ClearPieceAt(0, 2);
    Frames(1);
    const PieceList holed = board->GetBombedPieces({board->PieceAt(1, 1)});
    EXPECT_EQ(holed.size(), 9u) << "an empty cell leaves one empty entry, which counts";
    EXPECT_EQ(std::count(holed.begin(), holed.end(), nullptr), 1);
}

TEST_F(BoardBombsTest, ASecondBlastSetsOffTheBombsTheFirstReachedButNotThoseItReaches) {
    MakeBoard(5, 5);
    Lay(ShapeRows(5, 5));
    Bomb* row = PutBomb(0, 2, BombType::Row);
    board->ClearPieceAt(1, 2);
    auto* keeper = Put<Collectible>(1, 2, MatchValue::Star);
    // Spares this collectible from blasts; the gem below has the flag set and is taken.
    keeper->clearedByBomb = false;
    Bomb* column = PutBomb(2, 2, BombType::Column);
    board->ClearPieceAt(3, 2);
    auto* gem = Put<Collectible>(3, 2, MatchValue::Gems);
    gem->clearedByBomb = true;
    Bomb* square = PutBomb(2, 4, BombType::Adjacent);

    PieceList pieces{row};
    const PieceList first = board->GetBombedPieces(pieces);
    EXPECT_EQ(CellsOf(first), (Cells{{0, 2}, {2, 2}, {3, 2}, {4, 2}})) << "the row but the keeper";
    // The list has to grow by what was reached, since only listed bombs go off.
    pieces = Union(pieces, first);
    const PieceList second = board->GetBombedPieces(pieces);
    EXPECT_TRUE(Contains(second, column) && Contains(second, square)) << "the column bomb went off";
    EXPECT_FALSE(Contains(second, board->PieceAt(1, 4))) << "the square bomb it reached did not";
    EXPECT_FALSE(Contains(second, keeper));
    // Four from the row without the keeper, plus (2,0), (2,1), (2,3) and (2,4) from the column.
    EXPECT_EQ(second.size(), 4u + 4u);
    EXPECT_TRUE(Contains(board->GetBombedPieces(Union(pieces, second)), board->PieceAt(1, 4)));
}

TEST_F(BoardBombsTest, RowsColumnsAndCollectibleFilteringSkipEmptyCellsAndKeepOrder) {
    MakeBoard(3, 3);
    Lay({"G.H", "IJG", "H.I"});
    EXPECT_EQ(CellsOf(board->GetRowPieces(2)), (Cells{{0, 2}, {2, 2}}));
    EXPECT_EQ(CellsOf(board->GetColumnPieces(1)), (Cells{{1, 1}}));
    // Row 7 lies beyond a height of 3 and yields an empty list.
    EXPECT_TRUE(board->GetRowPieces(7).empty());
    auto* keeper = Put<Collectible>(1, 0, MatchValue::Star);
    keeper->clearedByBomb = false;
    // Five entries shrink to two: the keeper goes, and the repeated piece and the repeated null
    // each collapse into their first occurrence.
    const PieceList filtered =
        board->RemoveCollectibles({board->PieceAt(2, 1), keeper, nullptr, board->PieceAt(2, 1), nullptr});
    EXPECT_EQ(CellsOf(filtered), (Cells{{2, 1}, {-1, -1}})) << "order kept, each once";
}

TEST_F(BoardBombsTest, TheColorBombBoosterReplacesAPieceWithoutAnythingElse) {
    MakeBoard(3, 2, R"(,"startingTiles":[{"template":"Obstacle","x":2,"y":0}])");
    board->SetupTiles();
    Lay({"GH.", "I.."});
    // The three refused targets are an open but empty cell, an obstacle and a cell off the board.
    board->MakeColorBombBooster(1, 0);
    board->MakeColorBombBooster(2, 0);
    board->MakeColorBombBooster(5, 5);
    EXPECT_EQ(board->PieceAt(1, 0), nullptr);
    EXPECT_EQ(board->PieceAt(2, 0), nullptr);
    GamePiece* old = board->PieceAt(1, 1);
    board->MakeColorBombBooster(1, 1);
    EXPECT_TRUE(Board::IsColorBomb(board->PieceAt(1, 1)));
    EXPECT_EQ(board->PieceAt(1, 1)->matchValue, MatchValue::wild);
    // No frame has run since the booster, so the old piece is already marked destroyed within the
    // call.
    EXPECT_TRUE(old->GetGameObject().IsDestroyed());
    EXPECT_FALSE(Board::IsColorBomb(board->PieceAt(0, 1)));
    // Being a bomb is not enough; a Row bomb, a plain piece and null all answer false.
    EXPECT_FALSE(Board::IsColorBomb(PutBomb(0, 0, BombType::Row)));
    EXPECT_FALSE(Board::IsColorBomb(nullptr));
}
