// The board's invariants at rest: a whole board passes, and each way a grid can break is named
// with its cell; the flags are part of it, and the debug hook leaves a running cascade alone.

#include <algorithm>
#include <functional>
#include <random>

#include "engine/core/Camera.h"
#include "engine/ui/Button.h"
#include "game/board/BoardInvariants.h"
#include "game/board/MoveFinder.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "tests/game/board/BoardFixture.h"

using namespace orbita;

class BoardInvariantsTest : public BoardFixture {
protected:
    // 5 × 4, an obstacle at (2, 1), every other cell filled with no run.
    void MakeWholeBoard() {
        MakeBoard(5, 4, R"(,"startingTiles":[{"template":"Obstacle","x":2,"y":1}])");
        board->SetupTiles();
        auto rows = ShapeRows(5, 4);
        rows[4 - 1 - 1][2] = '.';
        Lay(rows);
        Frames(1);
    }
    std::string Broken() { return CheckBoardInvariants(*board).value_or(""); }
};

TEST_F(BoardInvariantsTest, AWholeBoardPassesAndSoDoesAFreshlyFilledOne) {
    MakeWholeBoard();
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);

    // The fill's pieces are in their cells at once, while their pictures still drop in.
    MakeBoard(8, 9);
    board->SetupBoard();
    Frames(2);
    ASSERT_TRUE(board->PieceAt(0, 0)->IsMoving());
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt);
}

TEST_F(BoardInvariantsTest, EachBrokenInvariantIsNamedWithItsCell) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"an emptied cell", [this] { board->ClearPieceAt(3, 2); }, "no piece at (3,2)"},
        {"a piece recording another cell", [this] { board->PieceAt(0, 3)->SetCoord(0, 2); },
         "the piece at (0,3) records (0,2)"},
        {"a piece in two cells",
         [this] {
             // A collapse that forgot to empty the cell it took the piece from.
             board->ClearPieceAt(4, 0);
             board->AllGamePieces().At(4, 0) = board->AllGamePieces().At(4, 1);
             board->PieceAt(4, 0)->SetCoord(4, 0);
         },
         "the piece at (4,1) records (4,0); one piece stands in (4,0) and (4,1)"},
        {"a piece on an obstacle", [this] { Put(2, 1, MatchValue::A); }, "obstacle (2,1) holds a piece"},
        {"a destroyed piece left in its cell",
         [this] { engine->Destroy(&board->PieceAt(1, 1)->GetGameObject()); },
         "the piece at (1,1) is destroyed or switched off"},
        {"a switched-off piece", [this] { board->PieceAt(1, 2)->GetGameObject().SetActive(false); },
         "the piece at (1,2) is destroyed or switched off"},
        {"a bomb made but never put into the grid",
         [this] { board->MakeBomb(engine::TemplateRef{"RowA"}, 3, 3); },
         "a piece recording (3,3) is on the board in no cell"},
        {"a cascade that left isRefilling on", [this] { board->isRefilling = true; },
         "isRefilling is still true"},
        {"a cascade that left input off", [this] { board->SetPlayerInputEnabled(false); },
         "player input is still off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWholeBoard();
        c.breakIt();
        EXPECT_EQ(Broken(), c.expected);
    }
}

TEST_F(BoardInvariantsTest, ADestroyedPieceReadsAsAnEmptyCellOnceItsFrameEnds) {
    MakeWholeBoard();
    engine->Destroy(&board->PieceAt(1, 1)->GetGameObject());
    Frames(1);
    EXPECT_EQ(Broken(), "no piece at (1,1)");
}

TEST_F(BoardInvariantsTest, ABoardNotSetUpListsAHandfulOfFaultsAndCountsTheRest) {
    MakeBoard(3, 4);
    // 12 cells without a tile: eight named, the rest counted.
    EXPECT_EQ(Broken(),
              "no tile at (0,0); no tile at (0,1); no tile at (0,2); no tile at (0,3); no tile at (1,0); "
              "no tile at (1,1); no tile at (1,2); no tile at (1,3); and 4 more");
}

TEST_F(BoardInvariantsTest, StillMeansNotRefillingNotSwipingAndInputOn) {
    MakeWholeBoard();
    for (int flags = 0; flags < 8; ++flags) {
        board->isRefilling = (flags & 1) != 0;
        board->isSwiping = (flags & 2) != 0;
        board->SetPlayerInputEnabled((flags & 4) != 0);
        EXPECT_EQ(IsBoardStill(*board), flags == 4) << flags;
    }
}

TEST_F(BoardInvariantsTest, ThePictureShowsKindsObstaclesAndGaps) {
    MakeBoard(3, 2, R"(,"startingTiles":[{"template":"Obstacle","x":1,"y":0}])");
    board->SetupTiles();
    Lay({"ABC",
         "D.."});
    Put<Collectible>(2, 0, MatchValue::Star);
    EXPECT_EQ(DescribeBoard(*board), "ABC\nD#S");
    board->AllGamePieces().At(2, 1).Reset();
    EXPECT_EQ(DescribeBoard(*board), "AB.\nD#S");
}

TEST_F(BoardInvariantsTest, TheDebugHookWarnsWithThePictureButLeavesARunningCascadeAlone) {
    MakeWholeBoard();
    board->ClearPieceAt(3, 2);
    board->isRefilling = true;
    CheckBoardInvariantsInDebug(*board);
    EXPECT_FALSE(engine->GetLog().Contains("invariant")) << "another cascade still holds the board";

    board->isRefilling = false;
    CheckBoardInvariantsInDebug(*board);
#ifdef NDEBUG
    EXPECT_FALSE(engine->GetLog().Contains("invariant"));
#else
    ASSERT_FALSE(engine->GetLog().Entries().empty());
    const engine::LogEntry& entry = engine->GetLog().Entries().back();
    EXPECT_EQ(entry.level, engine::LogEntry::Level::Warning);
    EXPECT_EQ(entry.text, "BOARD: invariant broken: no piece at (3,2)\n" + DescribeBoard(*board));
#endif
}

// What the storm below first ran into, on its own: after a cascade the board is still while
// the refill's pieces drop in, and a swap released then on a dropping piece must not lose it.
TEST_F(BoardInvariantsTest, ASwapReleasedOnAPieceStillDroppingInLosesNoPiece) {
    MakeBoard(6, 4);
    board->SetupTiles();
    // The C rows keep a move whatever falls, so no shuffle joins in.
    Lay({"CDCDCD",
         "DCDCDC",
         "CCDCCD",
         "BB.BEF"});
    // A drops into (2, 0); B at (3, 0) swapped onto it completes B B B.
    GamePiece* dropping = NewPiece(MatchValue::A);
    board->MakeGamePiece(&dropping->GetGameObject(), 2, 0, board->fillYOffset, board->fillMoveTime);
    Frames(5);
    ASSERT_TRUE(dropping->IsMoving());
    ASSERT_TRUE(IsBoardStill(*board));
    board->ClickTile(board->TileAt(3, 0));
    board->DragToTile(board->TileAt(2, 0));
    board->ReleaseTile();
    for (int i = 0; i < 20 * 60 && !IsBoardStill(*board); ++i) Frames(1);
    ASSERT_TRUE(IsBoardStill(*board));
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt) << DescribeBoard(*board);
}

// A storm of touches on the game's own "Level 1": presses, entries and releases on random
// tiles, up to three a frame, many of them while a cascade runs, some of them drags that
// match so that cascades keep coming. Every frame the board is still its invariants hold, it
// always comes to rest, and no cascade logged a broken board. The level's moves and score goal
// are lifted out of reach so that it never ends.
class PointerStormTest : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr int EVENTS = 100000;
    static constexpr int REST_FRAMES = 120 * 60;

    void SetUp() override {
        engine::RegisterUiComponents(e.Registry());
        RegisterGameComponents(e.Registry());
        store = engine::SettingsStore::OpenInMemory(storeLog);
        e.SetService<engine::SettingsStore>(store.get());
        e.SetService<engine::Clock>(&clock);
        ASSERT_TRUE(e.LoadSceneNow("Level 1"));
        Frames(60);
        auto* button = e.Find("MessageButton")->GetComponent<engine::Button>();
        e.QueueInputAction([button] { button->Click(); });
        Frames(90);
        board = e.FindObjectOfType<Board>();
        game = e.FindObjectOfType<GameManager>();
        ASSERT_TRUE(board && game && game->LevelGoal());
        ASSERT_EQ(game->CurrentPhase(), GameManager::Phase::Play);
        game->LevelGoal()->movesLeft = 1000000;
        game->LevelGoal()->scoreGoals = {2000000000};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(STEP);
            e.Step(STEP);
        }
    }
    engine::Vec2 ScreenOf(int x, int y) const {
        return e.MainCamera()->WorldToScreen(board->TileAt(x, y)->GetGameObject().GetTransform().Position());
    }
    void Queue(engine::PointerEvent::Type type, engine::Vec2 screen) {
        engine::InputEvent event;
        event.type = engine::InputEvent::Type::Pointer;
        event.pointer.type = type;
        event.pointer.screen = screen;
        e.GetInput().Queue(event);
    }

    engine::Engine e{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 5, .echoLog = false}};
    engine::Log storeLog;
    std::unique_ptr<engine::SettingsStore> store;
    engine::FakeClock clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    Board* board = nullptr;
    GameManager* game = nullptr;
};

TEST_F(PointerStormTest, AHundredThousandRandomTouchesKeepEveryInvariant) {
    std::mt19937 random(77);
    const auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    MoveFinder finder;
    int pressX = 0;
    int pressY = 0;
    int aimX = 0;
    int aimY = 0;
    engine::Vec2 pointer = ScreenOf(0, 0);
    int duringCascade = 0;
    int cascades = 0;
    bool wasRefilling = false;
    int busyFrames = 0;
    for (int sent = 0; sent < EVENTS;) {
        for (int k = draw(4); k > 0 && sent < EVENTS; --k, ++sent) {
            const int kind = draw(20);
            if (kind < 6) {
                // A press: now and then on one side of a matching swap, aiming at the other.
                const auto& moves = finder.FindAll(board->AllGamePieces());
                if (!moves.empty() && draw(4) == 0) {
                    const SwapMove& m = moves[static_cast<std::size_t>(draw(static_cast<int>(moves.size())))];
                    pressX = m.fromX, pressY = m.fromY, aimX = m.toX, aimY = m.toY;
                } else {
                    pressX = draw(board->width), pressY = draw(board->height);
                    const int d = draw(4);
                    aimX = std::clamp(pressX + (d == 0) - (d == 1), 0, board->width - 1);
                    aimY = std::clamp(pressY + (d == 2) - (d == 3), 0, board->height - 1);
                }
                pointer = ScreenOf(pressX, pressY);
                Queue(engine::PointerEvent::Type::Down, pointer);
            } else if (kind < 15) {
                // An entry: onto the aimed neighbour, or anywhere.
                pointer = draw(5) < 3 ? ScreenOf(aimX, aimY) : ScreenOf(draw(board->width), draw(board->height));
                Queue(engine::PointerEvent::Type::Move, pointer);
            } else {
                Queue(engine::PointerEvent::Type::Up, pointer);
            }
            duringCascade += board->isRefilling ? 1 : 0;
        }
        Frames(1);
        if (board->isRefilling && !wasRefilling) ++cascades;
        wasRefilling = board->isRefilling;
        if (IsBoardStill(*board)) {
            busyFrames = 0;
            const auto broken = CheckBoardInvariants(*board);
            ASSERT_EQ(broken, std::nullopt) << "after " << sent << " events\n" << DescribeBoard(*board);
        } else {
            ASSERT_LT(++busyFrames, REST_FRAMES) << "the board has not come to rest in 120 s\n" << DescribeBoard(*board);
        }
    }
    Queue(engine::PointerEvent::Type::Up, pointer);
    for (int i = 0; !IsBoardStill(*board); ++i) {
        ASSERT_LT(i, REST_FRAMES) << DescribeBoard(*board);
        Frames(1);
    }
    EXPECT_EQ(CheckBoardInvariants(*board), std::nullopt) << DescribeBoard(*board);
    EXPECT_FALSE(e.GetLog().Contains("invariant broken"));
    EXPECT_EQ(game->CurrentPhase(), GameManager::Phase::Play);
    // The storm did what it says: cascades all along, and many touches landed during them.
    EXPECT_GT(cascades, 150);
    EXPECT_GT(duringCascade, EVENTS / 4);
}
