/*
 * Drives two scale pulses on board pieces, one for a suggested swap and one for the selected
 * piece. Each frame Update first follows the selection, then either resets the idle count and
 * hides the hint or lets the count grow until Show picks a move for Pulse to animate. Both effects
 * record a piece's scale before changing it and write it back when they end, so one must let go of
 * a piece before the other records it.
 */
#include "game/board/BoardHint.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "game/board/Board.h"
#include "game/board/BoardInvariants.h"
#include "game/board/GamePiece.h"
#include "game/board/Tile.h"
#include "game/level/GameManager.h"

namespace orbita {

namespace {

// Pieces dropping in after the fill or a shuffle's glides leave the board's flags still.
bool AnyPieceMoving(const Board& board) {
    const PieceGrid& grid = board.AllGamePieces();
    for (int i = 0; i < grid.Size(); ++i) {
        if (const GamePiece* piece = grid[i].Get(); piece && piece->IsMoving()) return true;
    }
    return false;
}

// 0 at the start of each pulse, 1 halfway: a soft swell without a jump when it begins.
float Swell(float time, float period) {
    const float p = period > 0 ? period : 1;
    // With a period of 1.2, time 0 gives 0, 0.6 gives 1 and 1.2 gives 0 again.
    return 0.5f * (1 - std::cos(2 * std::numbers::pi_v<float> * time / p));
}

// Works from the recorded base, not the current scale, so growth does not compound from frame to
// frame.
void ScaleBy(GamePiece& piece, engine::Vec3 base, float factor) {
    piece.GetGameObject().GetTransform().SetLocalScale({base.x * factor, base.y * factor, base.z});
}

}  // namespace

void BoardHint::Start() { m_gameManager = GetEngine().FindObjectOfType<GameManager>(); }

void BoardHint::Update() {
    if (const Board* b = board.Get()) MarkSelection(*b);
    if (!IsWaiting()) {
        m_idle = 0;
        Hide();
        return;
    }
    m_idle += GetEngine().GetTime().DeltaTime();
    // A piece that went away ends the hint, but the idle count stays, so the next line can pick
    // another swap in the same frame.
    if (m_shown && (!m_pieces[0] || !m_pieces[1])) Hide();
    if (!m_shown && m_idle >= delay) Show(*board.Get());
    if (m_shown) Pulse();
}

bool BoardHint::IsWaiting() const {
    const Board* b = board.Get();
    const GameManager* game = m_gameManager.Get();
    // Update dereferences the board after this check has passed.
    if (!b || !game) return false;
    if (game->CurrentPhase() != GameManager::Phase::Play || game->IsGameOver()) return false;
    return IsBoardStill(*b) && !b->ClickedTile() && !b->SelectedTile() && !AnyPieceMoving(*b);
}

void BoardHint::Show(const Board& b) {
    const std::vector<SwapMove>& moves = m_finder.FindAll(b.AllGamePieces());
    if (moves.empty()) return;  // a shuffle is on its way; the wait goes on
    const SwapMove& move = moves.front();
    m_pieces[0] = b.PieceAt(move.fromX, move.fromY);
    m_pieces[1] = b.PieceAt(move.toX, move.toY);
    // m_shown is still empty here, so the next frame simply tries again.
    if (!m_pieces[0] || !m_pieces[1]) return;
    for (int i = 0; i < 2; ++i) m_baseScales[i] = m_pieces[i]->GetGameObject().GetTransform().LocalScale();
    m_shown = move;
    m_pulseTime = 0;
    m_factor = 1;
}

void BoardHint::Pulse() {
    m_pulseTime += GetEngine().GetTime().DeltaTime();
    const float factor = 1 + pulseScale * Swell(m_pulseTime, pulsePeriod);
    m_factor = factor;
    for (int i = 0; i < 2; ++i) {
        if (GamePiece* piece = m_pieces[i].Get()) ScaleBy(*piece, m_baseScales[i], factor);
    }
}

void BoardHint::Hide() {
    // Update calls this on every frame that is not waiting; without a hint there is no recorded
    // scale to restore.
    if (!m_shown) return;
    for (int i = 0; i < 2; ++i) {
        if (GamePiece* piece = m_pieces[i].Get()) piece->GetGameObject().GetTransform().SetLocalScale(m_baseScales[i]);
        m_pieces[i].Reset();
    }
    m_shown.reset();
}

void BoardHint::MarkSelection(const Board& b) {
    const Tile* tile = b.SelectedTile();
    GamePiece* piece = tile ? b.PieceAt(tile->xIndex, tile->yIndex) : nullptr;
    if (piece != m_selected.Get()) {
        // The previous piece gets its scale back before m_selectedBase is overwritten.
        Unmark();
        if (!piece) return;
        // The hint's pulse lets go first, so the scale kept here is the piece's own.
        Hide();
        m_selected = piece;
        m_selectedBase = piece->GetGameObject().GetTransform().LocalScale();
        m_selectedTime = 0;
    }
    if (!piece) return;
    m_selectedTime += GetEngine().GetTime().DeltaTime();
    ScaleBy(*piece, m_selectedBase, 1 + selectedScale * Swell(m_selectedTime, selectedPeriod));
}

void BoardHint::Unmark() {
    if (GamePiece* piece = m_selected.Get()) piece->GetGameObject().GetTransform().SetLocalScale(m_selectedBase);
    m_selected.Reset();
}

}  // namespace orbita
