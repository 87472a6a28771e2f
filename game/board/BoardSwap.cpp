// Board: the swap turn. A press, a drag onto a neighbour and a release swap two pieces, and so
// do a tap on a piece and a tap on its neighbour; a swap that matches nothing glides back and
// costs no move.

#include <cstdlib>

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/BoardInvariants.h"
#include "game/board/GamePiece.h"
#include "game/board/Tile.h"
#include "game/level/GameManager.h"

namespace orbita {

void Board::ClickTile(Tile* tile) {
    if (m_clickedTile) return;
    m_clickedTile = tile;
    m_pressLeftTile = false;
}

void Board::DragToTile(Tile* tile) {
    if (m_clickedTile && tile != m_clickedTile.Get()) m_pressLeftTile = true;
    if (m_clickedTile && IsNextTo(tile, m_clickedTile.Get())) m_targetTile = tile;
}

void Board::ReleaseTile() {
    if (m_clickedTile && m_targetTile) {
        m_selectedTile.Reset();
        StartRoutine(SwitchTilesRoutine(m_clickedTile, m_targetTile), "SwitchTilesRoutine");
    } else if (m_clickedTile && !m_pressLeftTile) {
        TapTile(m_clickedTile.Get());
    }
    m_clickedTile.Reset();
    m_targetTile.Reset();
}

void Board::TapTile(Tile* tile) {
    const GameManager* game = GameManager::Instance();
    if (!tile || !IsBoardStill(*this) || (game && game->IsGameOver())) return;
    Tile* selected = m_selectedTile.Get();
    if (selected == tile) {
        m_selectedTile.Reset();
    } else if (selected && IsNextTo(selected, tile)) {
        m_selectedTile.Reset();
        StartRoutine(SwitchTilesRoutine(selected, tile), "SwitchTilesRoutine");
    } else {
        // An obstacle cell holds no piece to pick.
        m_selectedTile = PieceAt(tile->xIndex, tile->yIndex) ? tile : nullptr;
    }
}

bool Board::IsNextTo(const Tile* start, const Tile* end) {
    if (!start || !end) return false;
    const int dx = std::abs(start->xIndex - end->xIndex);
    const int dy = std::abs(start->yIndex - end->yIndex);
    // Exactly one step along one axis: from (2,3) the tile (3,3) passes, while the diagonal (3,4)
    // and (2,3) itself do not.
    return (dx == 1 && dy == 0) || (dx == 0 && dy == 1);
}

engine::Routine Board::SwitchTilesRoutine(engine::Ref<Tile> clickedTile, engine::Ref<Tile> targetTile) {
    GameManager* game = GameManager::Instance();
    // A swap asked for while another runs is dropped, not queued.
    if (!m_playerInputEnabled || (game && game->IsGameOver()) || isSwiping) co_return;
    if (!clickedTile || !targetTile) co_return;
    // From here on each way out must set this back to false, or no later swap could start and the
    // board would never count as still.
    isSwiping = true;

    const int cx = clickedTile->xIndex;
    const int cy = clickedTile->yIndex;
    const int tx = targetTile->xIndex;
    const int ty = targetTile->yIndex;
    PieceRef clickedPiece = PieceAt(cx, cy);
    PieceRef targetPiece = PieceAt(tx, ty);
    if (!clickedPiece || !targetPiece) {
        isSwiping = false;
        co_return;
    }
    // A piece still dropping into its cell would ignore the swap's glide while its neighbour
    // took its cell, leaving it on the board in no cell: let both land first.
    if (clickedPiece->Glide().IsRunning() || targetPiece->Glide().IsRunning()) {
        const PieceList landing{clickedPiece, targetPiece};
        co_await WaitForGlidesRoutine(landing);
        // The wait spans frames, so what was read before it may be out of date: the cells are read
        // again and input is tested again before anything moves.
        clickedPiece = PieceAt(cx, cy);
        targetPiece = PieceAt(tx, ty);
        if (!clickedPiece || !targetPiece || !m_playerInputEnabled) {
            isSwiping = false;
            co_return;
        }
    }

    clickedPiece->Move(tx, ty, swapTime);
    targetPiece->Move(cx, cy, swapTime);
    co_await engine::WaitForSeconds{swapTime};
    // The wait can end a step before the glides place their pieces (docs/board-motion.md).
    const PieceList pair{clickedPiece, targetPiece};
    co_await WaitForGlidesRoutine(pair);

    // The pieces have changed cells by now, so clickedMatches are the runs through the clicked
    // cell, made by the piece that came from the target cell, and targetMatches the other way
    // round. The searches read the grid, so they must come after both glides have placed their
    // pieces.
    PieceList clickedMatches = FindMatchesAt(cx, cy, 3);
    PieceList targetMatches = FindMatchesAt(tx, ty, 3);
    PieceList colorMatches;
    if (clickedPiece && targetPiece) {
        const bool clickedIsColor = IsColorBomb(clickedPiece.Get());
        const bool targetIsColor = IsColorBomb(targetPiece.Get());
        if (clickedIsColor && !targetIsColor) {
            // The bomb takes its partner's kind before the search, so the list holds the bomb
            // itself along with the pieces of that kind.
            clickedPiece->matchValue = targetPiece->matchValue;
            NotePieceValue(*clickedPiece);
            colorMatches = FindAllMatchValue(clickedPiece->matchValue);
        } else if (!clickedIsColor && targetIsColor) {
            targetPiece->matchValue = clickedPiece->matchValue;
            NotePieceValue(*targetPiece);
            colorMatches = FindAllMatchValue(targetPiece->matchValue);
        } else if (clickedIsColor && targetIsColor) {
            // Two colour bombs swapped together take each piece on the board.
            for (int c = 0; c < m_allGamePieces.Size(); ++c) {
                if (m_allGamePieces[c]) colorMatches.push_back(m_allGamePieces[c]);
            }
        }
    }

    if (clickedMatches.empty() && targetMatches.empty() && colorMatches.empty()) {
        if (clickedPiece) clickedPiece->Move(cx, cy, swapTime);
        if (targetPiece) targetPiece->Move(tx, ty, swapTime);
        co_await engine::WaitForSeconds{swapTime};
        // Both pieces are back in their old cells before isSwiping drops, so the next swap cannot
        // start from a half-restored grid.
        co_await WaitForGlidesRoutine(pair);
        isSwiping = false;
        co_return;
    }

    co_await engine::WaitForSeconds{swapTime};
    // One step from the clicked cell to the target, the same for both bombs: a swap from (2,3) to
    // (3,3) gives (1,0).
    const engine::Vec2 direction{static_cast<float>(tx - cx), static_cast<float>(ty - cy)};
    m_clickedTileBomb = DropBomb(cx, cy, direction, clickedMatches);
    m_targetTileBomb = DropBomb(tx, ty, direction, targetMatches);
    // Each bomb takes the tint and kind of the piece whose match made it.
    if (engine::GameObject* bomb = m_clickedTileBomb.Get(); bomb && targetPiece) {
        if (auto* piece = bomb->GetComponent<GamePiece>(); piece && !IsColorBomb(piece))
            piece->ChangeColor(targetPiece.Get());
    }
    if (engine::GameObject* bomb = m_targetTileBomb.Get(); bomb && clickedPiece) {
        if (auto* piece = bomb->GetComponent<GamePiece>(); piece && !IsColorBomb(piece))
            piece->ChangeColor(clickedPiece.Get());
    }

    // Awaited, unlike the cascade after a shuffle, so isSwiping stays set until the cascade is
    // over and the move is reported only after that.
    co_await ClearAndRefillBoardRoutine(Union(Union(clickedMatches, targetMatches), colorMatches));
    isSwiping = false;
    // The manager is looked up again because the one found at the start may have gone during the
    // waits.
    if (GameManager* manager = GameManager::Instance()) manager->UpdateMoves();
}

}  // namespace orbita
