// Pieces and their glides: the curves, arrival and placement, the swap-time guarantee,
// ChangeColor and the keyboard aid.

#include <cmath>

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

namespace {

// Follows pieces as they glide and checks in which frame the grid learns of it. The picture moves
// step by step, while the grid and the recorded cell change on arrival, so the tests read the
// three separately. A glide can arrive one step after a plain wait of the same length; a small
// routine therefore imitates a swap turn and notes here what it finds after the wait and again
// after the glides. It writes through a pointer, so the struct must outlive the routine.
struct TurnView {
    std::int64_t waitEnded = -1;   // frame in which the swapTime wait ended
    std::int64_t glidesDone = -1;  // frame in which the turn went on
    GamePiece* atClickedAfterWait = nullptr;
    GamePiece* atClicked = nullptr;
    GamePiece* atTarget = nullptr;
};

// The shape of the swap turn's first step: two glides and a swapTime wait begun together.
engine::Routine SwapTurnShape(Board* board, GamePiece* clicked, GamePiece* target, float swapTime, TurnView* view) {
    // These are read before the glides begin, because placing a piece changes its recorded cell;
    // after the wait they could already be the swapped ones.
    const int cx = clicked->xIndex, cy = clicked->yIndex, tx = target->xIndex, ty = target->yIndex;
    clicked->Move(tx, ty, swapTime);
    target->Move(cx, cy, swapTime);
    co_await engine::WaitForSeconds{swapTime};
    // Started before its glides, the turn resumes before them in the step its wait ends.
    view->waitEnded = board->GetEngine().GetTime().FrameCount();
    view->atClickedAfterWait = board->PieceAt(cx, cy);
    PieceList swapped{clicked, target};
    // This second wait covers a glide that has not placed its piece yet. It must end within the
    // same frame, which the test checks by comparing the two frame counts.
    co_await board->WaitForGlidesRoutine(std::move(swapped));
    view->glidesDone = board->GetEngine().GetTime().FrameCount();
    view->atClicked = board->PieceAt(cx, cy);
    view->atTarget = board->PieceAt(tx, ty);
}

}  // namespace

class GamePieceTest : public BoardFixture {
protected:
    float X(const GamePiece* p) const { return p->GetGameObject().GetTransform().Position().x; }
};

TEST_F(GamePieceTest, TheSwapTurnFindsBothPiecesPlacedInTheFrameItsWaitEnds) {
    struct Case {
        InterpType curve;
        float swapTime;
        // Linear and EaseIn come within 0.01 of the cell only on the last picture step, so a
        // whole number of frames places the pieces one step after the turn's bare wait.
        bool placedAfterTheBareWait;
    };
    // 0.5 s is 30 frames and 0.25 s is 15. A curve that flattens at its end comes within 0.01 of
    // the cell before the last step, so its pieces are placed early. 0.37 s is 22.2 frames and the
    // wait ends in frame 23, by which time even the linear glide has arrived.
    const Case cases[] = {
        {InterpType::Linear, 0.5f, true},        {InterpType::EaseIn, 0.5f, true},
        {InterpType::EmootherStep, 0.5f, false}, {InterpType::EaseOut, 0.25f, false},
        {InterpType::Linear, 0.37f, false},      {InterpType::EmoothStep, 1.0f / 60, true},
        {InterpType::Linear, 0.0f, true},
    };
    for (const Case& c : cases) {
        MakeBoard(2, 1);
        Lay({"AB"});
        GamePiece* a = board->PieceAt(0, 0);
        GamePiece* b = board->PieceAt(1, 0);
        a->interpolation = b->interpolation = c.curve;
        TurnView view;
        const std::int64_t start = engine->GetTime().FrameCount();
        board->StartRoutine(SwapTurnShape(board, a, b, c.swapTime, &view));
        // The longest swapTime takes 30 frames, so the routine has finished before view goes out
        // of scope.
        Frames(40);
        const std::string what = std::string(ToName(c.curve)) + " " + std::to_string(c.swapTime);
        // Waits are rounded up to whole frames with at least one: 22.2 gives 23 and 0 gives 1.
        // Taking off 1e-4 keeps a float product that lands a hair above a whole number, as 1/60
        // times 60 may, from counting as one frame more.
        const auto waitFrames = std::max<std::int64_t>(1, std::llround(std::ceil(c.swapTime * 60 - 1e-4)));
        EXPECT_EQ(view.waitEnded, start + waitFrames) << what;
        EXPECT_EQ(view.glidesDone, view.waitEnded) << "no frame is lost: " << what;
        EXPECT_EQ(view.atClicked, b) << what;
        EXPECT_EQ(view.atTarget, a) << what;
        // Finding a still in the cell it left means that b had not been placed there when the bare
        // wait ended.
        EXPECT_EQ(view.atClickedAfterWait == a, c.placedAfterTheBareWait) << what;
    }
}

TEST_F(GamePieceTest, AGlideOfNoTimeJumpsAtOnceAndIsPlacedInTheNextFrame) {
    MakeBoard(3, 1);
    Lay({"A.."});
    GamePiece* a = board->PieceAt(0, 0);
    // Without any time the picture jumps within the call, but the placing waits for the next
    // frame. Until then picture and grid disagree, so code that needs the new cell cannot read the
    // grid right after Move.
    a->Move(2, 0, 0);
    EXPECT_EQ(X(a), 2);
    EXPECT_TRUE(a->IsMoving());
    EXPECT_EQ(board->PieceAt(2, 0), nullptr);
    Frames(1);
    EXPECT_EQ(board->PieceAt(2, 0), a);
    EXPECT_EQ(a->xIndex, 2);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(board->PieceAt(0, 0), a) << "the glide never empties the cell it left";
}

TEST_F(GamePieceTest, AGlideToWhereThePieceStandsPlacesItWithinTheCall) {
    MakeBoard(3, 1);
    Lay({".A."});
    GamePiece* a = board->PieceAt(1, 0);
    // The cell is emptied so that finding the piece there afterwards proves that Move placed it;
    // otherwise that check would pass without any placing.
    board->AllGamePieces().At(1, 0).Reset();
    a->Move(1, 0, 0.5f);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_EQ(board->PieceAt(1, 0), a);
    EXPECT_FALSE(a->Glide());
}

TEST_F(GamePieceTest, AMoveDuringAGlideChangesNothing) {
    MakeBoard(4, 4);
    Lay({"A...", "....", "....", "...."});
    GamePiece* a = board->PieceAt(0, 3);
    a->Move(3, 3, 0.5f);
    Frames(10);
    // The handle is kept to show that the second Move neither replaces nor restarts the running
    // glide.
    const engine::RoutineHandle running = a->Glide();
    a->Move(0, 0, 0.1f);
    EXPECT_TRUE(a->Glide() == running);
    // Together 35 frames have run, past the 30 of the first glide and far past the 6 that 0.1 s
    // would need, so either one would have ended.
    Frames(25);
    EXPECT_EQ(a->GetGameObject().GetTransform().Position(), (engine::Vec3{3, 3, 0}));
    EXPECT_EQ(board->PieceAt(3, 3), a);
    EXPECT_EQ(board->PieceAt(0, 0), nullptr);
}

TEST_F(GamePieceTest, APieceWithoutABoardGlidesButIsNeverPlaced) {
    MakeBoard(3, 1);
    GamePiece* loose = NewPiece(MatchValue::A);
    // The piece was made but not laid on the board. Its picture arrives, yet the recorded cell
    // stays 0, because the record is made with the placing and not with the glide.
    loose->Move(2, 0, 0.1f);
    Frames(10);
    EXPECT_EQ(X(loose), 2);
    EXPECT_FALSE(loose->IsMoving());
    EXPECT_EQ(loose->xIndex, 0);
    EXPECT_EQ(board->PieceAt(2, 0), nullptr);
}

TEST_F(GamePieceTest, EachCurveStartsAndEndsAtItsOwnPace) {
    struct Case {
        InterpType curve;
        bool slowStart;
        bool slowEnd;
    };
    const Case cases[] = {
        {InterpType::Linear, false, false},      {InterpType::EaseIn, true, false},
        {InterpType::EaseOut, false, true},      {InterpType::EmoothStep, true, true},
        {InterpType::EmootherStep, true, true},
    };
    for (const Case& c : cases) {
        MakeBoard(2, 1);
        Lay({"A."});
        GamePiece* a = board->PieceAt(0, 0);
        a->interpolation = c.curve;
        std::vector<float> xs{X(a)};
        a->Move(1, 0, 0.5f);
        // Move takes the first step itself, so xs[1] is already part of the glide. With 29 more
        // frames there are 31 samples, and xs[30] is the arrival.
        xs.push_back(X(a));
        for (int i = 0; i < 29; ++i) {
            Frames(1);
            xs.push_back(X(a));
        }
        const float first = xs[1] - xs[0];
        // This is the step just past halfway. An end counts as slow when its step is less than
        // half as long; for Linear the three steps are equal, so neither end does.
        const float middle = xs[16] - xs[15];
        const float last = xs[30] - xs[29];
        EXPECT_FLOAT_EQ(xs[30], 1) << ToName(c.curve);
        EXPECT_EQ(first < middle * 0.5f, c.slowStart) << ToName(c.curve);
        EXPECT_EQ(last < middle * 0.5f, c.slowEnd) << ToName(c.curve);
    }
    // Halfway in time, EaseOut is at sin(π/4), about 0.707 of the way, while EmootherStep is at
    // exactly half.
    EXPECT_FLOAT_EQ(GamePiece::Shape(InterpType::EaseOut, 0.5f), std::sin(0.5f * 3.1415927f / 2));
    EXPECT_FLOAT_EQ(GamePiece::Shape(InterpType::EmootherStep, 0.5f), 0.5f);
}

TEST_F(GamePieceTest, ChangeColorTakesTintWhereThereIsOneAndKindAlways) {
    MakeBoard(1, 1);
    GamePiece* bomb = NewPiece(MatchValue::A);
    GamePiece* red = NewPiece(MatchValue::Red);
    red->GetGameObject().GetComponent<engine::SpriteRenderer>()->color = {1, 0, 0, 1};
    // A null source leaves the piece as it was, so a caller can pass on an empty cell unchecked.
    bomb->ChangeColor(nullptr);
    EXPECT_EQ(bomb->matchValue, MatchValue::A);
    bomb->ChangeColor(red);
    EXPECT_EQ(bomb->matchValue, MatchValue::Red);
    EXPECT_EQ(bomb->GetGameObject().GetComponent<engine::SpriteRenderer>()->color, (engine::Color{1, 0, 0, 1}));

    // With only a GamePiece added, there is nothing to take the tint, and the change of kind must
    // not depend on it.
    engine::GameObject* bare = engine->CreateObject("Bare");
    auto* plain = bare->AddComponent<GamePiece>();
    plain->ChangeColor(red);
    EXPECT_EQ(plain->matchValue, MatchValue::Red) << "no sprite drawer: the kind still changes";
}

TEST_F(GamePieceTest, ArrowKeysGlideEveryPieceOneCellAndItsOldCellKeepsIt) {
    MakeBoard(3, 2);
    Lay({"...", "A.."});
    GamePiece* a = board->PieceAt(0, 0);
    Frames(1);  // the piece's first frame
    engine->GetInput().Queue({.type = engine::InputEvent::Type::Key, .pointer = {}, .key = engine::Key::Right});
    // This leaves time for the key to be read and for the glide to place the piece.
    Frames(31);
    EXPECT_EQ(board->PieceAt(1, 0), a);
    EXPECT_EQ(board->PieceAt(0, 0), a) << "a development aid: the old cell is not emptied";
    engine->GetInput().Queue({.type = engine::InputEvent::Type::Key, .pointer = {}, .key = engine::Key::Left});
    // Both keys arrive in one frame with Left queued first. The piece stands at x = 1, so Left
    // alone would bring it to 0 and Right alone to 2.
    engine->GetInput().Queue({.type = engine::InputEvent::Type::Key, .pointer = {}, .key = engine::Key::Right});
    Frames(31);
    EXPECT_EQ(a->xIndex, 2) << "Right wins over Left in the same frame";
}
