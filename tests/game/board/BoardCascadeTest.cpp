// The cascade: what a pass clears and scores, chains, bombs, collectibles, breakable tiles,
// falls past obstacles, and how a cascade and the one a shuffle starts share the board.

#include "engine/data/AssetLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "game/audio/SoundManager.h"
#include "game/board/BoardInvariants.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoalTimed.h"
#include "game/level/ScoreManager.h"
#include "game/level/TimeBonus.h"
#include "tests/game/board/BoardFixture.h"

using namespace orbita;

class BoardCascadeTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        assets.Write("sounds/test.json", R"({"bonus": {"length": 0.25}})");
    }
    // A board whose refills draw kinds A to F over the G to K filler, so that only the laid
    // pieces can match.
    void MakeLaid(int w, int h, const std::vector<std::string>& shape, const std::string& fields = "") {
        MakeBoard(w, h, fields);
        board->SetupTiles();
        auto rows = ShapeRows(w, h, shape);
        for (const auto& [x, y] : obstacles) rows[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)] = '.';
        Lay(rows);
        Frames(1);
    }
    void Cascade(const PieceList& pieces) { board->StartRoutine(board->ClearAndRefillBoardRoutine(pieces)); }
    bool Still() const { return !board->isRefilling && board->IsPlayerInputEnabled() && !board->isSwiping; }
    // Frames until the board is still; fails after `seconds`.
    int RunUntilStill(double seconds = 20) {
        int frames = 0;
        while (!Still() && frames < seconds * 60) {
            Frames(1);
            ++frames;
        }
        EXPECT_TRUE(Still()) << "still after " << seconds << " s";
        return frames;
    }
    int Score() const { return ScoreManager::Instance()->CurrentScore(); }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> found;
        for (const auto& e : engine->GetLog().Entries()) {
            if (e.text.find("invariant") != std::string::npos) found.push_back(e.text);
        }
        return found;
    }

    std::vector<std::pair<int, int>> obstacles;
};

TEST_F(BoardCascadeTest, APassScoresEachPieceTimesItsPassPlusTheBonusOfLargeCalls) {
    struct Case {
        const char* what;
        std::vector<std::string> shape;
        int score;
    } cases[] = {
        {"three: multiplier 1, no bonus", {"AAA"}, 3 * 20},
        {"four in one call: each gets 20 more", {"AAAA"}, 4 * (20 + 20)},
        {"two matches of three are one call of six", {"AAA", "...", "BBB"}, 6 * (20 + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> shape;
        for (const auto& row : c.shape) {
            std::string r = row;
            for (char& ch : r) ch = ch == '.' ? ' ' : ch;
            shape.push_back(r);
        }
        MakeLaid(6, 6, shape);
        Cascade(board->FindAllMatches());
        EXPECT_FALSE(board->IsPlayerInputEnabled());
        EXPECT_TRUE(board->isRefilling);
        Frames(11);
        EXPECT_EQ(Score(), 0) << "the pass waits 0.2 s before clearing";
        Frames(2);
        EXPECT_EQ(Score(), c.score);
        EXPECT_EQ(board->ScoreMultiplier(), 1);
        RunUntilStill();
        EXPECT_EQ(Score(), c.score) << "no chain, no match after the refill";
        EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(BoardCascadeTest, AChainClearsWithTheNextMultiplierAndPlaysTheBonusSound) {
    // Clearing the bottom three drops the two C of row 2 beside the C of row 1.
    MakeLaid(6, 6, {" CC ", "   C", "AAA "});
    SoundManager* sound = engine->CreateObject("Sound")->AddComponent<SoundManager>();
    sound->bonusClips = {engine->Assets().FindClip("bonus")};
    Frames(1);
    static_cast<void>(engine->GetAudio().TakeStarted());

    Cascade(board->FindAllMatches());
    RunUntilStill();
    EXPECT_EQ(Score(), 3 * 20 * 1 + 3 * 20 * 2);
    const auto started = engine->GetAudio().TakeStarted();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].clip, "bonus");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BoardCascadeTest, AMatchLeftByTheRefillIsClearedInTheNextPass) {
    // Kinds A and B only, on a 3 × 1 column-free strip: every refill of a row of three cells
    // that matches is cleared by another pass with a higher multiplier.
    MakeBoard(3, 1, "", "A");
    board->SetupTiles();
    Lay({"AAA"});
    Frames(1);
    Cascade(board->FindAllMatches());
    // Each pass clears the row and the refill brings three A again: the multiplier climbs.
    for (int pass = 1; pass <= 3; ++pass) {
        while (board->ScoreMultiplier() < pass) Frames(1);
    }
    EXPECT_EQ(Score(), 60 * 1 + 60 * 2) << "two passes scored by the time the third begins";
}

TEST_F(BoardCascadeTest, AColumnBombClearsItsColumnAndSetsOffABombInIt) {
    // A column bomb of kind A in a match at (1,0); a row bomb at (1,4) is in its column; an
    // adjacent bomb at (4,2) only in that row bomb's row: cleared, not set off.
    MakeLaid(6, 6, {});
    for (auto [x, y] : Cells{{0, 0}, {2, 0}}) {
        board->ClearPieceAt(x, y);
        Put(x, y, MatchValue::A);
    }
    board->ClearPieceAt(1, 0);
    Bomb* column = PutBomb(1, 0, BombType::Column, MatchValue::A);
    board->ClearPieceAt(1, 4);
    PutBomb(1, 4, BombType::Row, MatchValue::B);
    board->ClearPieceAt(4, 4);
    PutBomb(4, 4, BombType::Adjacent, MatchValue::B);
    Frames(1);
    const PieceList match = board->FindMatchesAt(0, 0, 3);
    ASSERT_EQ(match.size(), 3u);
    ASSERT_TRUE(Contains(match, column));

    Cascade(match);
    Frames(13);
    std::vector<std::pair<int, int>> empty;
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            if (!board->PieceAt(x, y)) empty.emplace_back(x, y);
        }
    }
    Cells expected{{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 0},
                   {0, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(empty, expected) << "the column, the row bomb's row, and nothing round (4,4)";
    RunUntilStill();
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BoardCascadeTest, CollectiblesSurviveBlastsWhenProofAndAreCollectedAtTheBottom) {
    MakeLaid(6, 6, {});
    // A keeper in the column of a column bomb that sits in a match along row 1.
    for (auto [x, y] : Cells{{0, 1}, {2, 1}}) {
        board->ClearPieceAt(x, y);
        Put(x, y, MatchValue::A);
    }
    board->ClearPieceAt(1, 1);
    PutBomb(1, 1, BombType::Column, MatchValue::A);
    board->ClearPieceAt(1, 4);
    const engine::Ref<Collectible> keeper = Put<Collectible>(1, 4, MatchValue::Star);
    board->collectibleCount = 1;
    Frames(1);

    Cascade(board->FindMatchesAt(0, 1, 3));
    Frames(13);
    ASSERT_EQ(board->PieceAt(1, 4), keeper.Get()) << "the blast passes over it";
    EXPECT_EQ(board->collectibleCount, 1);
    RunUntilStill();
    EXPECT_FALSE(keeper) << "it fell to row 0 and was collected";
    EXPECT_EQ(board->collectibleCount, 0);
    EXPECT_TRUE(board->FindAllCollectibles().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BoardCascadeTest, ABreakableTileShowsItsNextSpriteAQuarterSecondAfterEachHit) {
    MakeBoard(6, 6, R"(,"startingTiles":[{"template":"Breakable2","x":1,"y":0}])");
    board->SetupTiles();
    Tile* tile = board->TileAt(1, 0);
    ASSERT_EQ(tile->tileType, TileType::Breakable);
    const auto sprites = tile->breakableSprites;
    tile->normalColor = {1, 0, 0, 1};
    Lay(ShapeRows(6, 6));
    Frames(1);

    struct Hit {
        int valueAfter;
        TileType typeAfter;
    } hits[] = {{1, TileType::Breakable}, {0, TileType::Normal}};
    for (const Hit& hit : hits) {
        SCOPED_TRACE(hit.valueAfter);
        board->BreakTileAt(1, 0);
        EXPECT_EQ(tile->breakableValue, hit.valueAfter) << "the value drops at once";
        const auto before = tile->GetSpriteRenderer()->sprite;
        Frames(14);
        EXPECT_EQ(tile->GetSpriteRenderer()->sprite, before) << "the look waits 0.25 s";
        Frames(1);
        EXPECT_EQ(tile->GetSpriteRenderer()->sprite, sprites[static_cast<std::size_t>(hit.valueAfter)]);
        EXPECT_EQ(tile->tileType, hit.typeAfter);
    }
    EXPECT_EQ(tile->GetSpriteRenderer()->color, (engine::Color{1, 0, 0, 1}));
    board->BreakTileAt(1, 0);
    EXPECT_EQ(tile->breakableValue, 0) << "a normal tile takes no more hits";
}

TEST_F(BoardCascadeTest, ACascadeBreaksTheTileUnderAClearedPiece) {
    MakeBoard(6, 6, R"(,"startingTiles":[{"template":"Breakable2","x":1,"y":0}])");
    board->SetupTiles();
    Lay(ShapeRows(6, 6, {"AAA"}));
    Frames(1);
    Cascade(board->FindAllMatches());
    RunUntilStill();
    EXPECT_EQ(board->TileAt(1, 0)->breakableValue, 1);
}

TEST_F(BoardCascadeTest, PiecesFallPastAnObstacleIntoTheCellsBelowIt) {
    MakeBoard(6, 6, R"(,"startingTiles":[{"template":"Obstacle","x":1,"y":1}])");
    board->SetupTiles();
    auto rows = ShapeRows(6, 6, {"AAA"});
    rows[6 - 1 - 1][1] = '.';
    Lay(rows);
    Frames(1);
    GamePiece* above = board->PieceAt(1, 2);
    GamePiece* top = board->PieceAt(1, 5);
    ASSERT_TRUE(above && top);

    Cascade(board->FindAllMatches());
    Frames(13 + 15 + 13);  // cleared, collapsed, fallen two rows
    EXPECT_EQ(board->PieceAt(1, 0), above) << "two rows down, past the obstacle";
    EXPECT_EQ(above->GetGameObject().GetTransform().Position(), (engine::Vec3{1, 0, 0}));
    EXPECT_EQ(board->PieceAt(1, 1), nullptr) << "the obstacle stays empty";
    EXPECT_EQ(board->PieceAt(1, 4), top);
    EXPECT_EQ(board->PieceAt(1, 5), nullptr) << "not yet refilled";
    RunUntilStill();
    EXPECT_EQ(board->PieceAt(1, 1), nullptr);
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardCascadeTest, CollapseColumnTakesCellsAtOnceAndGlidesATenthOfASecondPerRow) {
    MakeBoard(1, 6);
    board->SetupTiles();
    Lay({"C", ".", "B", ".", ".", "A"});
    Frames(1);
    GamePiece* b = board->PieceAt(0, 3);
    GamePiece* c = board->PieceAt(0, 5);
    const PieceList moved = board->CollapseColumn(0, 0.1f);
    EXPECT_EQ(CellsOf(moved), (Cells{{0, 1}, {0, 2}}));
    EXPECT_EQ(board->PieceAt(0, 1), b);
    EXPECT_EQ(board->PieceAt(0, 2), c);
    EXPECT_EQ(board->PieceAt(0, 3), nullptr);
    EXPECT_FALSE(Board::IsCollapsed(moved));
    int frames = 0;
    while (!Board::IsCollapsed(moved) && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 17) << "the glide's first step runs within Move; three rows fallen at 0.1 s each, by the slower of the two";
    EXPECT_EQ(Board::GetColumns({c, nullptr, b, c}), (std::vector<int>{0}));
}

TEST_F(BoardCascadeTest, AnEmptyOrAbsentListStillRunsAPassAndHandsTheBoardBack) {
    MakeLaid(6, 6, {});
    board->ClearPieceAt(2, 5);
    Frames(1);
    board->ClearAndRefillBoard(2, 5);
    EXPECT_TRUE(board->isRefilling);
    const int frames = RunUntilStill();
    EXPECT_GE(frames, 12 + 15 + 12 + 1 + 1 + 1 + 12) << "every wait of one pass and its refill";
    EXPECT_NE(board->PieceAt(2, 5), nullptr) << "refilled";
    board->ClearAndRefillBoard(6, 0);
    EXPECT_FALSE(board->isRefilling) << "out of bounds: nothing";
}

// The shuffle starts a cascade of its own and does not wait for it, so two cascades can hold
// the board at once; the later one to end may be either.
TEST_F(BoardCascadeTest, InputStaysOffUntilEveryOverlappingCascadeHasEnded) {
    // Two matches far apart; the second cascade starts half a second into the first and so
    // is still collapsing and refilling when the first ends.
    MakeLaid(8, 8, {"     BBB", "        ", "        ", "        ", "        ", "        ", "        ", "AAA     "});
    const PieceList first = board->FindMatchesAt(0, 0, 3);
    const PieceList second = board->FindMatchesAt(5, 7, 3);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    Cascade(first);
    Frames(30);
    Cascade(second);
    int frames = 0;
    while (!board->IsPlayerInputEnabled() && frames < 600) {
        Frames(1);
        ++frames;
        EXPECT_TRUE(board->isRefilling || board->IsPlayerInputEnabled()) << "the two flags return together, frame " << frames;
    }
    ASSERT_TRUE(Still());
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt) << "nothing is left half done when input returns";
    const auto kinds = Kinds();
    Frames(180);
    EXPECT_EQ(Kinds(), kinds) << "and nothing moves afterwards";
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BoardCascadeTest, ACascadeClearsNothingWhileAListedPieceIsStillGlidingToItsCell) {
    // As after a shuffle: the grid already holds the A of (0,1) at (0,0), making AAA, but the
    // piece records (0,1) until its glide lands; the B it changed places with now holds (0,1).
    MakeLaid(6, 6, {"A  ", "BAA"});
    GamePiece* a = board->PieceAt(0, 1);
    GamePiece* b = board->PieceAt(0, 0);
    board->AllGamePieces().At(0, 0) = a;
    board->AllGamePieces().At(0, 1) = b;
    a->Move(0, 0, 0.5f);
    b->Move(0, 1, 0.5f);
    const PieceList matches = board->FindAllMatches();
    ASSERT_EQ(matches.size(), 3u);
    ASSERT_EQ(std::pair(a->xIndex, a->yIndex), std::pair(0, 1)) << "stale";

    Cascade(matches);
    engine::Ref<GamePiece> bRef = b;
    engine::Ref<GamePiece> aRef = a;
    int cleared = -1;
    int landed = -1;
    for (int frame = 1; frame <= 60 && cleared < 0; ++frame) {
        Frames(1);
        if (landed < 0 && aRef && aRef->yIndex == 0) landed = frame;
        if (!aRef) cleared = frame;
        ASSERT_TRUE(bRef) << "the piece at the stale cell is never taken, frame " << frame;
    }
    ASSERT_GT(landed, 20);
    EXPECT_GE(cleared, landed + 12) << "the glide lands, then the pass waits its 0.2 s";
    RunUntilStill();
    EXPECT_TRUE(bRef);
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardCascadeTest, ACascadeThatShufflesHandsTheBoardBackOnlyOnceTheShufflesCascadeIsDone) {
    // The filler has no move; refills of A and B rarely add one, so the cascade shuffles.
    MakeBoard(6, 6, "", "AB");
    board->SetupTiles();
    Lay(ShapeRows(6, 6, {"AAA"}));
    Frames(1);
    Cascade(board->FindAllMatches());
    int frames = 0;
    while (!board->IsPlayerInputEnabled() && frames < 60 * 60) {
        Frames(1);
        ++frames;
        ASSERT_TRUE(board->isRefilling || board->IsPlayerInputEnabled());
    }
    ASSERT_TRUE(Still());
    EXPECT_GT(frames, 2 * 60) << "it waited out a shuffle";
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
    const auto kinds = Kinds();
    Frames(240);
    EXPECT_EQ(Kinds(), kinds) << "no cascade is still running";
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BoardCascadeTest, AClearedPieceWithATimeBonusAddsItsSecondsThroughTheGameManager) {
    MakeLaid(6, 6, {"AAA"});
    engine::GameObject* holder = engine->CreateObject("GameManager");
    auto* goal = holder->AddComponent<LevelGoalTimed>();
    holder->AddComponent<GameManager>();
    Frames(1);
    goal->timeLeft = 50;
    auto* bonus = board->PieceAt(1, 0)->GetGameObject().AddComponent<TimeBonus>();
    bonus->chanceForBonus = 1;
    Frames(1);
    ASSERT_EQ(bonus->bonusValue, 5) << "a timed level keeps the bonus it drew";
    Cascade(board->FindAllMatches());
    RunUntilStill();
    EXPECT_EQ(goal->timeLeft, 55) << "one piece of the three carried 5 seconds";
}
