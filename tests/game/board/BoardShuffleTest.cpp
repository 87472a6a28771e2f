// The shuffle: normal pieces change cells, bombs and collectibles stay, and the glides bring
// every piece's recorded cell in line with the grid before the cascade may look.

#include <algorithm>
#include <set>

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Builds a crowded 6 × 6 board without a move and checks a shuffle stage by stage. On a still
// board the grid is rearranged within the call; pictures and recorded cells catch up as the glides
// arrive, and input comes back after the cascade that follows. The tests compare piece pointers
// cell by cell, so they know which piece stands where and not just its kind. The last test takes
// the permuting step alone and runs it on plain lists with a seeded random source.
class BoardShuffleTest : public BoardFixture {
protected:
    // A 6 × 6 board with no move: two bombs, a collectible and an obstacle among the pieces.
    void MakeStuckBoard() {
        MakeBoard(6, 6, R"(,"startingTiles":[{"template":"Obstacle","x":3,"y":3}])");
        board->SetupTiles();
        auto rows = ShapeRows(6, 6);
        // Cell (3, 3) is string 6 - 1 - 3 = 2, character 3; the dot keeps Lay from putting a piece
        // on the obstacle.
        rows[6 - 1 - 3][3] = '.';
        Lay(rows);
        // The filler has left a normal piece here, which must go before the bomb takes the cell;
        // the same holds for the next two.
        board->ClearPieceAt(1, 1);
        rowBomb = PutBomb(1, 1, BombType::Row, MatchValue::G);
        board->ClearPieceAt(4, 4);
        colorBomb = PutBomb(4, 4, BombType::Color, MatchValue::wild);
        board->ClearPieceAt(2, 5);
        keeper = Put<Collectible>(2, 5, MatchValue::Star);
        Frames(1);
    }
    std::vector<GamePiece*> Grid() const {
        std::vector<GamePiece*> cells;
        for (int c = 0; c < board->AllGamePieces().Size(); ++c) cells.push_back(board->AllGamePieces()[c].Get());
        return cells;
    }
    // The set is ordered by address, so two grids compare equal whatever cells their pieces moved
    // to. As a multiset it keeps duplicates, so a piece held by two cells shows up as a
    // difference, just like a lost one.
    std::multiset<GamePiece*> Normal(const std::vector<GamePiece*>& cells) const {
        std::multiset<GamePiece*> normal;
        for (GamePiece* p : cells) {
            if (p && BoardShuffler::IsNormal(*p)) normal.insert(p);
        }
        return normal;
    }

    Bomb* rowBomb = nullptr;
    Bomb* colorBomb = nullptr;
    Collectible* keeper = nullptr;
};

TEST_F(BoardShuffleTest, NormalPiecesArePermutedAndEverythingElseStays) {
    MakeStuckBoard();
    const auto before = Grid();
    board->ShuffleBoard();
    // No frame has run since the call, so the new cells must already be in the grid although the
    // glides are still under way.
    const auto after = Grid();
    EXPECT_EQ(Normal(after), Normal(before)) << "the same normal pieces";
    EXPECT_NE(after, before) << "in other cells";
    EXPECT_EQ(board->PieceAt(1, 1), rowBomb);
    EXPECT_EQ(board->PieceAt(4, 4), colorBomb);
    EXPECT_EQ(board->PieceAt(2, 5), keeper);
    EXPECT_EQ(board->PieceAt(3, 3), nullptr) << "the obstacle";
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            const GamePiece* p = board->PieceAt(x, y);
            if (p && BoardShuffler::IsNormal(*p)) {
                EXPECT_FALSE(board->HasMatchOnFill(x, y, 3)) << x << "," << y;
            }
        }
    }
}

TEST_F(BoardShuffleTest, InputStaysOffUntilEveryPieceHasRecordedItsNewCell) {
    MakeStuckBoard();
    board->ShuffleBoard();
    EXPECT_FALSE(board->IsPlayerInputEnabled()) << "no swap may start on pieces still gliding";
    bool someStale = false;
    // One piece whose record differs from its grid cell is enough. It shows that the wait below
    // has something to wait for.
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            if (const GamePiece* p = board->PieceAt(x, y)) someStale = someStale || p->xIndex != x || p->yIndex != y;
        }
    }
    EXPECT_TRUE(someStale) << "cells are recorded on arrival";
    // The cascade the shuffle starts then keeps input off until it has ended.
    const auto allRecorded = [&] {
        for (int x = 0; x < 6; ++x) {
            for (int y = 0; y < 6; ++y) {
                const GamePiece* p = board->PieceAt(x, y);
                if (p && (p->xIndex != x || p->yIndex != y)) return false;
            }
        }
        return true;
    };
    int frames = 0;
    // The limit ends the loop if a glide never arrives; frames is then 60 and the upper bound
    // below fails.
    while (!allRecorded() && frames < 60) {
        Frames(1);
        ++frames;
        EXPECT_FALSE(board->IsPlayerInputEnabled());
    }
    // A swapTime of 0.5 s is 30 frames at 60 a second. The lower bound shows that the glides take
    // real time, the upper one that no frame is added after them.
    EXPECT_GT(frames, 20);
    EXPECT_LE(frames, 30) << "within swapTime, in the frame the last glide places its piece";
    EXPECT_FALSE(board->IsPlayerInputEnabled()) << "the shuffle's cascade has begun";
    // The count goes on from the glides, so both stages together get at most 1200 frames, or 20 s.
    while (!board->IsPlayerInputEnabled() && frames < 60 * 20) {
        Frames(1);
        ++frames;
    }
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            const GamePiece* p = board->PieceAt(x, y);
            if (!p) continue;
            EXPECT_EQ(std::pair(p->xIndex, p->yIndex), std::pair(x, y));
            EXPECT_EQ(p->GetGameObject().GetTransform().Position(), (engine::Vec3{float(x), float(y), 0}));
        }
    }
}

TEST_F(BoardShuffleTest, ItWaitsForAStillBoardAndNeedsInput) {
    MakeStuckBoard();
    const auto before = Grid();
    // With input off the request is dropped, not kept: switching input on again does not bring it
    // back, and the test has to call ShuffleBoard a second time.
    board->SetPlayerInputEnabled(false);
    board->ShuffleBoard();
    EXPECT_EQ(Grid(), before) << "refused while a cascade has input off";
    board->SetPlayerInputEnabled(true);

    engine::Transform& falling = board->PieceAt(0, 2)->GetGameObject().GetTransform();
    // Setting the picture half a cell above row 2 by hand imitates a piece that is still falling.
    falling.SetPosition({0, 2.5f, 0});
    board->ShuffleBoard();
    Frames(3);
    EXPECT_EQ(Grid(), before) << "a picture above its cell holds the shuffle back";
    // There is no new call here: the waiting shuffle goes on by itself. The picture is again half
    // a cell off, now below, so the direction decides and not the distance.
    falling.SetPosition({0, 1.5f, 0});
    Frames(1);
    EXPECT_NE(Grid(), before) << "a picture below its cell counts as collapsed";
}

TEST_F(BoardShuffleTest, ShuffleListIsASeededPermutation) {
    MakeBoard(1, 1);
    const BoardShuffler& shuffler = *board->GetBoardShuffler();
    PieceList none;
    shuffler.ShuffleList(none);
    PieceList one{NewPiece(MatchValue::A)};
    const PieceList oneBefore = one;
    shuffler.ShuffleList(one);
    EXPECT_EQ(one, oneBefore);

    PieceList many;
    // All twelve are of one kind, so just the pointers can tell one order from another.
    for (int i = 0; i < 12; ++i) many.push_back(NewPiece(MatchValue::A));
    const PieceList original = many;
    // Both shuffles draw from the one source the engine holds, so it is seeded right before each
    // of them; a draw in between would shift the second order.
    engine->GetRandom().Seed(5);
    shuffler.ShuffleList(many);
    PieceList again = original;
    engine->GetRandom().Seed(5);
    shuffler.ShuffleList(again);
    EXPECT_EQ(many, again) << "the engine's seeded source";
    EXPECT_NE(many, original);
    auto sorted = [](PieceList l) {
        std::vector<GamePiece*> raw;
        for (const auto& p : l) raw.push_back(p.Get());
        std::sort(raw.begin(), raw.end());
        return raw;
    };
    // Sorted by address, the lists are equal only if no piece was lost or doubled.
    EXPECT_EQ(sorted(many), sorted(original));
}
