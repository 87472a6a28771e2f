// Boosters: one enabled at a time, the drag onto the board, the three effects with their stored
// uses, and the five more moves after a lost moves level.

#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "game/board/Bomb.h"
#include "game/boosters/ShopWindow.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoalScored.h"
#include "game/level/LevelGoalTimed.h"
#include "game/lives/LivesManager.h"
#include "tests/game/boosters/BoosterFixture.h"

using namespace orbita;

// Adds the two things the tests here keep asking for: the uses left in the store, and a wait until
// the board has settled after an effect.
class BoosterTest : public BoosterFixture {
protected:
    int Uses(const char* key) const { return store->GetInt(key); }
    // All three must hold at once: no refill, player input on and no swap under way. A release
    // during any of these states leaves the booster unused, so tests wait for this before the next
    // drag.
    bool Still() const { return !board->isRefilling && board->IsPlayerInputEnabled() && !board->isSwiping; }
    // Steps at most 1200 frames, so a cascade that never settles fails the test instead of hanging
    // it. The ASSERT returns from this helper only; the calling test runs on after a failure.
    void RunUntilStill() {
        for (int i = 0; i < 20 * 60 && !Still(); ++i) Frames(1);
        ASSERT_TRUE(Still());
    }
};

TEST_F(BoosterTest, ANewPlayersBoostersShowZeroAndKeepTheirShopButtons) {
    // Seeded before MakeLevel, whose last frame runs the boosters' start, where the stored counts
    // reach the texts and shop buttons.
    store->SetInt("boosterTwoValue", 2);
    MakeLevel();
    EXPECT_EQ(Count("BoosterOneCountOne"), "0");
    // Each icon carries count texts for all three kinds, so the uses under boosterTwoValue show in
    // the second text of the first icon.
    EXPECT_EQ(Count("BoosterOneCountTwo"), "2");
    EXPECT_TRUE(Shown("BoosterOneShopOne"));
    EXPECT_FALSE(Shown("BoosterOneShopTwo")) << "a kind with uses hides its shop button";
    EXPECT_TRUE(IsGrey(one) && IsGrey(two) && IsGrey(three)) << "every booster starts disabled";
    EXPECT_FALSE(Shown("Instructions"));
    EXPECT_EQ(store->GetString("boosterHand"), "0");
}

TEST_F(BoosterTest, EnablingOneBoosterDisablesTheOtherAndShowsItsInstructions) {
    MakeLevel();
    one->ToggleBooster();
    EXPECT_TRUE(one->isEnabled && IsWhite(one));
    // The active booster is one static reference for all icons, which is how enabling the second
    // can switch off the first without a call on it.
    EXPECT_EQ(Booster::ActiveBooster().Get(), &one->GetGameObject());
    two->EnableBooster(true);
    EXPECT_FALSE(one->isEnabled);
    EXPECT_TRUE(IsGrey(one));
    EXPECT_TRUE(two->isEnabled && IsWhite(two));
    EXPECT_EQ(Booster::ActiveBooster().Get(), &two->GetGameObject());
    ASSERT_TRUE(Shown("Instructions"));
    // Both icons write to the same text object, so the wording proves whose hint is on show.
    EXPECT_EQ(instructions->GetText(), "suma tiempo");
    two->ToggleBooster();
    EXPECT_EQ(Booster::ActiveBooster().Get(), nullptr);
    EXPECT_FALSE(Shown("Instructions")) << "no booster enabled, no instructions";
}

TEST_F(BoosterTest, BoosterOneWithItsLastUseClearsThePieceAndEndsDisabledWithItsShopButton) {
    store->SetInt("boosterOneValue", 1);
    MakeLevel();
    EXPECT_FALSE(Shown("BoosterOneShopOne"));
    one->EnableBooster(true);
    const engine::Vec2 home = Centre(one);
    GamePiece* target = board->PieceAt(2, 2);
    engine::Vec2 during;
    // The centre has to be taken while the icon is held, because the release puts it back before
    // DragTo returns.
    DragTo(one, CellOnScreen(2, 2), [&] { during = Centre(one); });
    EXPECT_NEAR(during.x, CellOnScreen(2, 2).x, 0.01f) << "the icon follows the finger";
    // Screen y grows downwards, so a smaller y is higher up.
    EXPECT_LT(during.y, CellOnScreen(2, 2).y) << "above it";
    EXPECT_EQ(Centre(one), home) << "and snaps back on release";
    EXPECT_TRUE(board->isRefilling) << "the cascade runs";
    RunUntilStill();
    // The old pointer is only compared, not followed, as its piece may be gone by now.
    EXPECT_NE(board->PieceAt(2, 2), target);
    EXPECT_EQ(Uses("boosterOneValue"), 0);
    EXPECT_EQ(Count("BoosterOneCountOne"), "0");
    EXPECT_TRUE(Shown("BoosterOneShopOne"));
    EXPECT_FALSE(one->isEnabled);
    EXPECT_EQ(Booster::ActiveBooster().Get(), nullptr);
}

// A finger on a phone hides what lies under it: the icon rides above, and a frame shows the tile
// the release will act on.
TEST_F(BoosterTest, ADraggedIconLeavesItsTileInSightAndTheMarkedTileIsTheOneActedOn) {
    // One use for each of the three drags below.
    store->SetInt("boosterOneValue", 3);
    MakeLevel();
    one->EnableBooster(true);
    // The height of a tile in screen units, from two cells one row apart. World y and screen y run
    // in opposite directions, hence the abs.
    const float tile = std::abs(CellOnScreen(0, 1).y - CellOnScreen(0, 0).y);
    struct Case {
        const char* where;
        // An offset of 0.45 of a tile stays inside the half tile between centre and edge. With a
        // tile of 60 units the finger is 27 from the centre and the edge is at 30, so the target
        // must still be the same cell.
        engine::Vec2 finger;
        int x, y;
    };
    // The finger anywhere inside a tile, not only at its centre.
    for (const Case& c : {Case{"centre", CellOnScreen(1, 3), 1, 3},
                          Case{"near the top edge", CellOnScreen(3, 1) + engine::Vec2{0, -tile * 0.45f}, 3, 1},
                          Case{"near a corner", CellOnScreen(0, 2) + engine::Vec2{tile * 0.45f, tile * 0.45f}, 0, 2}}) {
        SCOPED_TRACE(c.where);
        // The piece cleared in the previous round leaves a cascade running, and a release during
        // it would do nothing.
        RunUntilStill();
        // A Ref turns false once its object is destroyed, so it can be tested after the cascade,
        // when a raw pointer could dangle.
        const engine::Ref<GamePiece> target = board->PieceAt(c.x, c.y);
        // Follows the piece and not the cell, so the check holds wherever the cascade moves it.
        // The highest target row is 3, so y + 1 is at most 4, the top row.
        const engine::Ref<GamePiece> above = board->PieceAt(c.x, c.y + 1);
        // Both rectangles are copied during the drag, since the release moves the icon home and
        // hides the mark.
        engine::Rect icon, frame;
        bool marked = false;
        DragTo(one, c.finger, [&] {
            icon = one->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
            marked = mark->ActiveInHierarchy();
            frame = mark->GetComponent<engine::RectTransform>()->ScreenRect();
        });
        const engine::Vec2 cell = CellOnScreen(c.x, c.y);
        // The icon's bottom edge must not reach below the top edge of the tile, which is half a
        // tile above the cell's centre; 0.01 allows for rounding.
        EXPECT_LE(icon.y + icon.h, cell.y - tile / 2 + 0.01f) << "the icon clears the finger's tile";
        EXPECT_NEAR(icon.x + icon.w / 2, c.finger.x, 0.01f);
        ASSERT_TRUE(marked);
        EXPECT_NEAR(frame.x + frame.w / 2, cell.x, 0.01f) << "the frame sits on the tile under the finger";
        EXPECT_NEAR(frame.y + frame.h / 2, cell.y, 0.01f);
        // The fixture makes the mark 10 units wide, so this width shows that the drag sizes it to
        // the tile.
        EXPECT_NEAR(frame.w, tile, 0.01f);
        EXPECT_FALSE(mark->ActiveInHierarchy()) << "and goes with the release";
        RunUntilStill();
        EXPECT_FALSE(target) << "the marked tile's piece went";
        EXPECT_TRUE(above) << "not the one under the icon";
        // A successful use disables the booster, so the next round needs it enabled again.
        one->EnableBooster(true);
    }
}

TEST_F(BoosterTest, TheMarkHidesWhileTheFingerIsOffTheBoard) {
    store->SetInt("boosterOneValue", 1);
    MakeLevel();
    one->EnableBooster(true);
    // Starts as true, so the test also fails if the callback does not run.
    bool marked = true;
    DragTo(one, {270, 60}, [&] { marked = mark->ActiveInHierarchy(); });
    EXPECT_FALSE(marked);
}

TEST_F(BoosterTest, ADragThatEndsOffTheBoardSnapsBackAndUsesNothing) {
    store->SetInt("boosterOneValue", 3);
    MakeLevel();
    one->EnableBooster(true);
    const engine::Vec2 home = Centre(one);
    DragTo(one, {270, 60});  // the top of the screen, above the board
    EXPECT_EQ(Centre(one), home);
    EXPECT_FALSE(board->isRefilling);
    EXPECT_EQ(Uses("boosterOneValue"), 3);
    EXPECT_TRUE(one->isEnabled) << "the booster stays enabled for another try";
    // No target may outlast the drag, or a later direct call of an effect could act on an old
    // tile.
    EXPECT_EQ(one->TileTarget(), nullptr);
}

TEST_F(BoosterTest, ABoosterThatMayNotDragNeitherMovesNorActs) {
    // Each case breaks one condition and leaves the others met, so none can hide behind another.
    // The negative count demands a test for more than zero, not merely for other than zero.
    struct Case {
        const char* what;
        int uses;
        bool enabled;
        bool draggable;
        bool locked;
    } cases[] = {
        {"no uses left", 0, true, true, false}, {"a damaged negative count", -2, true, true, false},
        {"disabled", 3, false, true, false},    {"not draggable", 3, true, false, false},
        {"locked", 3, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->SetInt("boosterOneValue", c.uses);
        MakeLevel();
        one->EnableBooster(c.enabled);
        one->isDraggable = c.draggable;
        one->isLocked = c.locked;
        const engine::Vec2 home = Centre(one);
        GamePiece* target = board->PieceAt(1, 1);
        engine::Vec2 during;
        DragTo(one, CellOnScreen(1, 1), [&] { during = Centre(one); });
        EXPECT_EQ(during, home) << "the icon does not move";
        EXPECT_FALSE(one->IsDragging());
        // Gives an effect started by mistake a second's worth of frames to show itself before the
        // piece and the uses are checked.
        Frames(60);
        EXPECT_EQ(board->PieceAt(1, 1), target);
        EXPECT_EQ(Uses("boosterOneValue"), c.uses);
    }
}

TEST_F(BoosterTest, ADragWhileTheBoardMovesDoesNothingAndKeepsTheBoosterEnabled) {
    struct Case {
        const char* what;
        // Runs while the icon is held, after the drag has begun, so the board's state has to be
        // checked at the release; a check at the press alone would miss it.
        void (*busy)(Board&);
    } cases[] = {
        {"refilling", [](Board& b) { b.isRefilling = true; }},
        {"a swap running", [](Board& b) { b.isSwiping = true; }},
        {"input off", [](Board& b) { b.SetPlayerInputEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->SetInt("boosterOneValue", 2);
        MakeLevel();
        one->EnableBooster(true);
        GamePiece* target = board->PieceAt(3, 3);
        DragTo(one, CellOnScreen(3, 3), [&] { c.busy(*board); });
        EXPECT_EQ(board->PieceAt(3, 3), target);
        EXPECT_EQ(Uses("boosterOneValue"), 2);
        EXPECT_TRUE(one->isEnabled);
    }
}

TEST_F(BoosterTest, BoosterThreeTurnsThePieceIntoAColourBomb) {
    store->SetInt("boosterThreeValue", 3);
    MakeLevel();
    three->EnableBooster(true);
    DragOnto(three, 0, 4);
    // The cell is read again after the drag, because the bomb may be a different object from the
    // piece that stood there.
    const GamePiece* piece = board->PieceAt(0, 4);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(Board::IsColorBomb(piece));
    EXPECT_EQ(Uses("boosterThreeValue"), 2);
    EXPECT_EQ(Count("BoosterThreeCountThree"), "2");
    // Two uses remain, yet the booster is off: a successful use ends it, while a failed try leaves
    // it enabled.
    EXPECT_FALSE(three->isEnabled);
}

TEST_F(BoosterTest, AnEffectWithNothingToActOnTakesNoUse) {
    store->SetInt("boosterOneValue", 2);
    store->SetInt("boosterThreeValue", 2);
    MakeLevel();
    // Clearing the cell directly starts no refill, so it stays empty for both drags and for the
    // last look at it below.
    board->ClearPieceAt(4, 0);
    Frames(1);
    for (Booster* b : {one, three}) {
        b->EnableBooster(true);
        DragOnto(b, 4, 0);
        EXPECT_TRUE(b->isEnabled) << "an empty cell: the booster waits for another try";
    }
    EXPECT_EQ(Uses("boosterOneValue"), 2);
    EXPECT_EQ(Uses("boosterThreeValue"), 2);
    EXPECT_EQ(board->PieceAt(4, 0), nullptr);
    // Called without a drag there is no target at all.
    one->RemoveOneGamePiece();
    three->DropColorBomb();
    EXPECT_EQ(Uses("boosterOneValue"), 2);
    EXPECT_EQ(Uses("boosterThreeValue"), 2);
}

TEST_F(BoosterTest, AddedTimeGoesOnlyToATimedLevelWithRoomOnItsClock) {
    // With a full time of 60: 60 - 20 = 40, and 15 more gives 55; 60 - 5 = 55 would give 70 and is
    // capped at 60. With nothing spent there is no room, so the use is kept.
    struct Case {
        const char* what;
        bool timed;
        int timeSpent;
        int timeAfter;
        int usesAfter;
    } cases[] = {
        {"a timed level gains 15 s", true, 20, 55, 2},
        {"up to the level's full time", true, 5, 60, 2},
        {"a full clock takes no use", true, 0, 60, 3},
        {"a moves level takes no use", false, 20, 40, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->SetInt("boosterTwoValue", 3);
        MakeLevel();
        engine::GameObject* holder = engine->CreateObject("GameManager");
        // The cast gives both branches of the conditional a common type; pointers to two sibling
        // classes have none.
        LevelGoal* goal = c.timed ? static_cast<LevelGoal*>(holder->AddComponent<LevelGoalTimed>())
                                  : holder->AddComponent<LevelGoalScored>();
        // Set before the frame that runs the scene start, so that 60 counts as the level's full
        // time. The time spent comes off afterwards, or the cap would be measured from the shorter
        // clock.
        goal->timeLeft = 60;
        goal->levelCounter = c.timed ? LevelCounter::Timer : LevelCounter::Moves;
        holder->AddComponent<GameManager>();
        Frames(1);
        goal->timeLeft -= c.timeSpent;
        two->EnableBooster(true);
        DragOnto(two, 2, 2);
        EXPECT_EQ(goal->timeLeft, c.timeAfter);
        EXPECT_EQ(Uses("boosterTwoValue"), c.usesAfter);
    }
}

TEST_F(BoosterTest, BlockedBoosterFlipsTheLockOnlyWhileBoosterOneShowsNoUses) {
    MakeLevel();
    one->BlockedBooster();
    EXPECT_TRUE(one->isLocked);
    one->BlockedBooster();
    EXPECT_FALSE(one->isLocked);
    // Sets the count held in memory and leaves the store alone: the lock looks at the count the
    // booster shows.
    one->boosterHand = 2;
    one->BlockedBooster();
    EXPECT_FALSE(one->isLocked);
}

TEST_F(BoosterTest, CanvasGroupsLetRaysThroughOnlyWhileTheDragLasts) {
    store->SetInt("boosterOneValue", 1);
    MakeLevel();
    auto* group = engine->CreateObject("Hud")->AddComponent<engine::CanvasGroup>();
    // The empty second entry checks that a drag passes over a missing group.
    one->canvasGroups = {engine::Ref<engine::CanvasGroup>(group), engine::Ref<engine::CanvasGroup>()};
    one->EnableBooster(true);
    bool blockedDuring = true;
    DragTo(one, CellOnScreen(2, 2), [&] { blockedDuring = group->blocksRaycasts; });
    EXPECT_FALSE(blockedDuring);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(BoosterTest, ShowBoosterReadsTheStoreOnlyWhileItsCountIsZero) {
    MakeLevel();
    // Written after the start has already read zero, so only the call below can bring the 3 in.
    store->SetInt("boosterOneValue", 3);
    one->ShowBoosterOne();
    EXPECT_EQ(one->boosterHand, 3);
    EXPECT_EQ(Count("BoosterOneCountOne"), "3");
    EXPECT_FALSE(Shown("BoosterOneShopOne"));
    store->SetInt("boosterOneValue", 1);
    one->ShowBoosterOne();
    EXPECT_EQ(one->boosterHand, 3) << "a known count is kept";
}

// ---- Five more moves ----

class MoreMovesTest : public BoosterTest {
protected:
    // A moves level with no moves left, lost as soon as it begins.
    void LoseMovesLevel() {
        // The level needs all its parts before BeginGame: the goal sits on the game manager's own
        // object, and one frame runs every start. A goal of 10000 with no moves cannot be met, so
        // the game ends as a loss within the 120 frames.
        MakeLevel();
        engine::GameObject* holder = engine->CreateObject("GameManager");
        auto* goal = holder->AddComponent<LevelGoalScored>();
        goal->scoreGoals = {10000};
        goal->movesLeft = 0;
        game = holder->AddComponent<GameManager>();
        engine->CreateObject("LivesManager")->AddComponent<LivesManager>();
        coinWindow = engine->CreateObject("CoinWindow");
        // Hidden at first, so ActiveSelf tells later whether the purchase opened it.
        coinWindow->SetActive(false);
        auto* shop = engine->CreateObject("ShopWindow")->AddComponent<ShopWindow>();
        shop->shopWindowsCoin = coinWindow;
        Frames(1);
        game->BeginGame();
        Frames(120);
        ASSERT_EQ(game->CurrentPhase(), GameManager::Phase::End);
        ASSERT_FALSE(game->IsWinner());
    }
    // Null until LoseMovesLevel has run.
    GameManager* game = nullptr;
    engine::GameObject* coinWindow = nullptr;
};

TEST_F(MoreMovesTest, FortyCoinsBuyFiveMovesAndPlayResumes) {
    store->SetInt("coinValue", 40);
    LoseMovesLevel();
    one->AddMoveFive();
    EXPECT_EQ(store->GetInt("coinValue"), 0);
    EXPECT_EQ(game->LevelGoal()->movesLeft, 5);
    // Lets the game manager act on the new moves before its state is read.
    Frames(2);
    EXPECT_FALSE(game->IsGameOver()) << "play goes on";
    // No coins are left now, yet the coin window stays shut below: the call is turned down because
    // the level is not lost, before the coins are looked at.
    one->AddMoveFive();
    EXPECT_EQ(game->LevelGoal()->movesLeft, 5) << "only a lost level sells moves";
    EXPECT_FALSE(coinWindow->ActiveSelf());
}

TEST_F(MoreMovesTest, TooFewCoinsOpenTheCoinWindowAndChangeNothing) {
    // One coin short of the price of 40, the closest amount that must be refused.
    store->SetInt("coinValue", 39);
    LoseMovesLevel();
    one->AddMoveFive();
    EXPECT_TRUE(coinWindow->ActiveSelf());
    EXPECT_EQ(store->GetInt("coinValue"), 39);
    EXPECT_EQ(game->LevelGoal()->movesLeft, 0);
    EXPECT_TRUE(game->IsGameOver());
}
