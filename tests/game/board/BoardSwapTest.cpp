// The swap turn: which drags make a pair, refused and accepted swaps, when a swap does
// nothing, and the colour bombs.

#include "game/board/BoardInvariants.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoalScored.h"
#include "game/level/ScoreManager.h"
#include "tests/game/board/BoardFixture.h"

using namespace orbita;

// Plays swaps by press, drag and release and looks at the result in exact frames, 60 to the
// second. A refused swap takes 60 frames, half of them out and half back; an accepted one begins
// its cascade after the same second and clears 0.2 s into it. The score changes with the clear but
// the move count only when the cascade is over, so each is read at its own time. The bomb tests
// follow the same timetable, though no line of three is needed there.
class BoardSwapTest : public BoardFixture {
protected:
    // A moves level of 30 moves on a 6 × 6 board laid from `shape` over the stuck filler.
    void MakeLevel(const std::vector<std::string>& shape) {
        MakeBoard(6, 6);
        engine::GameObject* game = engine->CreateObject("Game");
        goal = game->AddComponent<LevelGoalScored>();
        goal->movesLeft = 30;
        game->AddComponent<GameManager>();
        board->SetupTiles();
        Lay(ShapeRows(6, 6, shape));
        Frames(1);
    }
    // The release starts the turn; press and drag just choose the pair. No frame is run, so a test
    // can look at the board in the very frame of the release.
    void Swap(int fx, int fy, int tx, int ty) {
        board->ClickTile(board->TileAt(fx, fy));
        board->DragToTile(board->TileAt(tx, ty));
        board->ReleaseTile();
    }
    // A turn shows first as isSwiping and later as a refill with input off, so no single flag
    // covers all of it.
    bool Still() const { return !board->isRefilling && board->IsPlayerInputEnabled() && !board->isSwiping; }
    void RunUntilStill() {
        // The limit is 1800 frames, or 30 s. An ASSERT in a helper leaves only the helper, so
        // after a timeout the calling test runs on with the failure recorded.
        for (int i = 0; i < 60 * 30 && !Still(); ++i) Frames(1);
        ASSERT_TRUE(Still());
    }
    int Score() const { return ScoreManager::Instance()->CurrentScore(); }

    LevelGoal* goal = nullptr;
};

TEST_F(BoardSwapTest, OnlyTheLastOrthogonalNeighbourEnteredBecomesTheTarget) {
    MakeLevel({});
    Tile* at = board->TileAt(2, 2);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> entered;
        std::optional<std::pair<int, int>> target;
    } cases[] = {
        {"right", {{3, 2}}, std::pair(3, 2)},
        {"diagonal", {{3, 3}}, std::nullopt},
        {"itself", {{2, 2}}, std::nullopt},
        {"two apart", {{4, 2}}, std::nullopt},
        {"two neighbours: the last", {{3, 2}, {2, 1}}, std::pair(2, 1)},
        {"a neighbour then a far tile keeps it", {{2, 3}, {5, 5}}, std::pair(2, 3)},
    };
    // The cases share one board, so each has to end with both tiles unset; a tile left over would
    // hold the press of the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board->ClickTile(at);
        board->ClickTile(board->TileAt(0, 0));
        EXPECT_EQ(board->ClickedTile(), at) << "the first press holds";
        // In the last case (2, 3) is a neighbour and becomes the target, while (5, 5) lies three
        // columns and three rows away and is ignored without clearing it.
        for (auto [x, y] : c.entered) board->DragToTile(board->TileAt(x, y));
        if (c.target) {
            ASSERT_NE(board->TargetTile(), nullptr);
            EXPECT_EQ(std::pair(board->TargetTile()->xIndex, board->TargetTile()->yIndex), *c.target);
        } else {
            EXPECT_EQ(board->TargetTile(), nullptr);
        }
        // Released while the board is busy, so that no turn changes it.
        board->isSwiping = true;
        board->ReleaseTile();
        Frames(1);
        board->isSwiping = false;
        EXPECT_EQ(board->ClickedTile(), nullptr);
        EXPECT_EQ(board->TargetTile(), nullptr);
    }
    EXPECT_FALSE(Board::IsNextTo(at, nullptr));
}

TEST_F(BoardSwapTest, ARefusedSwapGlidesBackAfterOneSecondAndCostsNoMove) {
    MakeLevel({});
    GamePiece* a = board->PieceAt(0, 0);
    GamePiece* b = board->PieceAt(1, 0);
    Swap(0, 0, 1, 0);
    EXPECT_TRUE(board->isSwiping);
    // Half a second in, the grid really holds the swapped pair: a refused swap is carried out and
    // then undone, not stopped at the start.
    Frames(30);
    EXPECT_EQ(board->PieceAt(1, 0), a) << "swapped after swapTime";
    // This makes 59 frames, one short of the full second, so the next two checks pin the very
    // frame in which the turn ends.
    Frames(29);
    EXPECT_TRUE(board->isSwiping);
    Frames(1);
    EXPECT_FALSE(board->isSwiping) << "back after 1 s";
    EXPECT_EQ(board->PieceAt(0, 0), a);
    EXPECT_EQ(board->PieceAt(1, 0), b);
    EXPECT_EQ(a->GetGameObject().GetTransform().Position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(goal->movesLeft, 30);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardSwapTest, AnAcceptedSwapClearsItsMatchCascadesAndCountsOneMove) {
    // Swapping the B at (2,0) with the A at (3,0) makes AAA at x 0 to 2.
    MakeLevel({"AABA"});
    Swap(2, 0, 3, 0);
    Frames(60);
    EXPECT_EQ(Score(), 0) << "the cascade begins after 1 s";
    EXPECT_TRUE(board->isRefilling);
    EXPECT_FALSE(board->IsPlayerInputEnabled());
    // 0.2 s is 12 frames; the thirteenth makes sure that the clearing step has run.
    Frames(13);
    EXPECT_EQ(Score(), 60) << "cleared 0.2 s into the cascade";
    EXPECT_EQ(goal->movesLeft, 30) << "the move counts once the cascade is over";
    // The refill may bring more matches, so the score is not read again. The swap costs one move
    // however long the cascade runs.
    RunUntilStill();
    EXPECT_EQ(goal->movesLeft, 29);
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardSwapTest, ASwapDuringACascadeAfterTheGameOrDuringAnotherTurnDoesNothing) {
    struct Case {
        const char* what;
        void (*arrange)(Board&, GameManager&);
    } cases[] = {
        {"during a cascade", [](Board& b, GameManager&) { b.SetPlayerInputEnabled(false); }},
        {"after the game is over", [](Board&, GameManager& g) { g.SetIsGameOver(true); }},
        {"during another turn", [](Board& b, GameManager&) { b.isSwiping = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new level, so the flag set by the one before is gone. The board and the
        // manager are new too, which is why arrange takes them as arguments.
        MakeLevel({"AABA"});
        const auto before = Kinds();
        c.arrange(*board, *GameManager::Instance());
        Swap(2, 0, 3, 0);
        // 120 frames is well past frame 73, by which this same swap scores when it is accepted, so
        // a score of 0 means refused and not merely late.
        Frames(120);
        EXPECT_EQ(Kinds(), before);
        EXPECT_EQ(Score(), 0);
        EXPECT_EQ(goal->movesLeft, 30);
    }
}

TEST_F(BoardSwapTest, ASwapWithAnEmptyCellEndsAtOnceAndFreesTheBoard) {
    MakeLevel({});
    board->ClearPieceAt(1, 0);
    Frames(1);
    Swap(0, 0, 1, 0);
    // No frame has run since the release, so the turn must have ended within the call; a flag left
    // on would block the swaps that follow.
    EXPECT_FALSE(board->isSwiping);
    EXPECT_EQ(board->PieceAt(0, 0)->GetGameObject().GetTransform().Position(), (engine::Vec3{0, 0, 0}));
}

TEST_F(BoardSwapTest, TwoColourBombsSwappedClearTheWholeBoard) {
    MakeLevel({});
    board->ClearPieceAt(2, 2);
    PutBomb(2, 2, BombType::Color, MatchValue::wild);
    board->ClearPieceAt(3, 2);
    PutBomb(3, 2, BombType::Color, MatchValue::wild);
    Frames(1);
    // A Ref reads as null once its piece is destroyed. Raw pointers would dangle here, and the
    // refilled grid could not tell old pieces from new.
    std::vector<engine::Ref<GamePiece>> all;
    for (int c = 0; c < board->AllGamePieces().Size(); ++c) all.push_back(board->AllGamePieces()[c]);
    Swap(2, 2, 3, 2);
    Frames(60 + 13);
    for (const auto& p : all) EXPECT_FALSE(p) << "every piece is gone";
    RunUntilStill();
    EXPECT_EQ(goal->movesLeft, 29);
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardSwapTest, AColourBombSwappedWithAPieceClearsThatKindEvenWithoutALine) {
    // Two loose C pieces and a colour bomb next to a G.
    MakeLevel({"C    ", "   C ", "     "});
    board->ClearPieceAt(0, 0);
    PutBomb(0, 0, BombType::Color, MatchValue::wild);
    Frames(1);
    const GamePiece* target = board->PieceAt(1, 0);
    // The kind is copied now because the target is among the pieces to be destroyed. It is read
    // from the board, since the filler decides what stands at (1, 0).
    const MatchValue kind = target->matchValue;
    std::vector<engine::Ref<GamePiece>> sameKind;
    // The target is still in the grid and so is in this list as well.
    for (const auto& p : board->FindAllMatchValue(kind)) sameKind.push_back(p);
    const engine::Ref<GamePiece> bomb = board->PieceAt(0, 0);
    Swap(0, 0, 1, 0);
    Frames(60 + 13);
    EXPECT_FALSE(bomb);
    for (const auto& p : sameKind) EXPECT_FALSE(p);
    RunUntilStill();
    EXPECT_EQ(goal->movesLeft, 29);
}
