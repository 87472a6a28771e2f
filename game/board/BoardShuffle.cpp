// Board: the shuffle of a board without moves, and the waits that keep glides and the grid
// in step.

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/BoardShuffler.h"
#include "game/board/GamePiece.h"

namespace orbita {

namespace {
constexpr float COLLAPSE_TOLERANCE = 0.001f;
}

void Board::ShuffleBoard() {
    if (m_playerInputEnabled) StartRoutine(ShuffleBoardRoutine(), "ShuffleBoardRoutine");
}

engine::Routine Board::ShuffleBoardRoutine() {
    PieceList before;
    before.reserve(static_cast<std::size_t>(m_allGamePieces.Size()));
    for (int c = 0; c < m_allGamePieces.Size(); ++c) before.push_back(m_allGamePieces[c]);
    while (!IsCollapsed(before)) co_await engine::NextFrame{};

    BoardShuffler* shuffler = m_boardShuffler.Get();
    if (!shuffler) co_return;
    PieceList normal = shuffler->RemoveNormalPieces(m_allGamePieces);
    shuffler->ShuffleList(normal);
    FillBoardFromList(normal);
    m_snapshot.MarkStale();

    // The pieces record their new cells only on arrival, and a piece still gliding ignores the
    // cascade's collapse. So the cascade starts once every glide has placed its piece, and no
    // swap may start meanwhile.
    const bool inputWas = m_playerInputEnabled;
    m_playerInputEnabled = false;
    shuffler->MovePieces(m_allGamePieces, swapTime);
    PieceList placed;
    for (int c = 0; c < m_allGamePieces.Size(); ++c) {
        if (m_allGamePieces[c]) placed.push_back(m_allGamePieces[c]);
    }
    co_await WaitForGlidesRoutine(std::move(placed));
    m_playerInputEnabled = inputWas;

    // Not awaited: it refills, looks for matches and tests for a deadlock again.
    StartRoutine(ClearAndRefillBoardRoutine(FindAllMatches()), "ClearAndRefillBoardRoutine");
}

bool Board::IsCollapsed(const PieceList& gamePieces) {
    for (const auto& p : gamePieces) {
        if (!p) continue;
        const engine::Vec3 at = p->GetGameObject().GetTransform().Position();
        if (at.y - static_cast<float>(p->yIndex) > COLLAPSE_TOLERANCE) return false;
        if (at.x - static_cast<float>(p->xIndex) > COLLAPSE_TOLERANCE) return false;
    }
    return true;
}

engine::Routine Board::WaitForGlidesRoutine(PieceList pieces) {
    for (const auto& p : pieces) {
        if (!p) continue;
        // A glide's end resumes its waiters in the same routine step. The awaitable is named:
        // g++ 12 destroys a braced temporary awaitable twice, which would free the handle early.
        engine::WaitForRoutine glide{p->Glide()};
        if (!glide.await_ready()) co_await glide;
    }
}

}  // namespace orbita
