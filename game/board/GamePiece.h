#pragma once
// GamePiece: the component on every piece. It records the piece's cell and kind and glides the
// piece's picture to a cell along one of five curves; on arrival the board puts the piece into
// that cell. Every motion on the board (drop-in, collapse, swap, shuffle) is a Move.
//
//   piece->Move(3, 4, 0.5f);                 // glides; the grid takes it on arrival
//   engine::WaitForRoutine glide{piece->Glide()};
//   co_await glide;                          // resumes in the step that places it

#include <cstdint>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "game/common/InterpType.h"
#include "game/common/MatchValue.h"

namespace orbita {

class Board;

class GamePiece : public engine::Component {
public:
    GamePiece();
    int xIndex = 0;
    int yIndex = 0;
    InterpType interpolation = InterpType::EmootherStep;
    MatchValue matchValue = MatchValue::A;
    int scoreValue = 20;
    engine::ClipRef clearSound;

    // The development aid: the arrow keys glide every piece one cell sideways.
    void Update() override;
    void OnDisable() override;
    // The board reads its grid afresh once a piece it holds is gone.
    void OnDestroy() override;
    // A cleared piece is handed out again by the template pool (docs/engine.md): GamePiece,
    // Bomb and Collectible keep nothing beyond their fields but what ResetForReuse puts back.
    // A subclass may keep more, so it is reusable only once it says so itself.
    bool IsReusable() const override;
    void ResetForReuse() override;

    void Init(Board* board);
    void SetCoord(int x, int y);
    // Ignored while a glide runs; the first step runs within the call.
    void Move(int destX, int destY, float timeToMove);
    engine::Routine MoveRoutine(engine::Vec3 destination, float timeToMove);
    // Takes the other piece's tint (when both have a sprite drawer) and its matchValue.
    void ChangeColor(const GamePiece* pieceToMatch);

    Board* GetBoard() const { return m_board.Get(); }
    bool IsMoving() const { return m_isMoving; }
    // The running glide; empty when idle. It ends in the very step that places the piece.
    const engine::RoutineHandle& Glide() const { return m_glide; }

    // A curve applied to t in [0, 1].
    static float Shape(InterpType curve, float t);

private:
    friend class GridSnapshot;

    engine::Ref<Board> m_board;
    bool m_isMoving = false;
    engine::RoutineHandle m_glide;
    // Scratch for whole-board walks: the walk that last saw this piece, and in which cell.
    std::uint64_t m_walkStamp = 0;
    // The kept snapshot that holds this piece in its cell (GridSnapshot::Set).
    std::uint64_t m_heldStamp = 0;
    int m_walkCell = -1;
};

}  // namespace orbita
