/*
 * Gathers faults as text while walking the grid column by column, and keeps a list of piece and
 * cell pairs as it goes. Sorted by piece, that list shows which pieces are held twice, and lets
 * the board's child objects be looked up to find pieces that no cell holds. Nothing here repairs
 * the grid: the caller gets the text or nothing. The picture of the grid is built on its own and
 * joins the report only in the debug warning.
 */
#include "game/board/BoardInvariants.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/GamePiece.h"
#include "game/board/Tile.h"

namespace orbita {

namespace {

// Enough to see the pattern of a fault without burying it.
constexpr int MAX_LISTED = 8;

class Faults {
public:
    void Add(std::string text) {
        // The count rises even when the text is dropped, so Result can say how many were left out:
        // of 11 faults the first 8 are written and the text ends in "and 3 more".
        if (m_count++ < MAX_LISTED) m_text += (m_text.empty() ? "" : "; ") + std::move(text);
    }
    std::optional<std::string> Result() const {
        if (m_count == 0) return std::nullopt;
        if (m_count <= MAX_LISTED) return m_text;
        return m_text + "; and " + std::to_string(m_count - MAX_LISTED) + " more";
    }

private:
    std::string m_text;
    int m_count = 0;
};

// Destroyed objects stay readable until the end of the frame; they are gone for the game.
bool IsLive(const GamePiece& piece) {
    const engine::GameObject& o = piece.GetGameObject();
    return !o.IsDestroyed() && o.ActiveInHierarchy();
}

}  // namespace

bool IsBoardStill(const Board& board) { return !board.isRefilling && !board.isSwiping && board.IsPlayerInputEnabled(); }

std::optional<std::string> CheckBoardInvariants(const Board& board) {
    Faults faults;
    // The flags are tested before the cells, so a badly broken grid cannot push them out of the
    // capped list.
    if (board.isRefilling) faults.Add("isRefilling is still true");
    if (!board.IsPlayerInputEnabled()) faults.Add("player input is still off");

    const PieceGrid& grid = board.AllGamePieces();
    // Each piece with the cell that holds it, sorted by piece, to find the ones in two cells.
    std::vector<std::pair<const GamePiece*, int>> held;
    held.reserve(static_cast<std::size_t>(grid.Size()));
    for (int x = 0; x < grid.Width(); ++x) {
        for (int y = 0; y < grid.Height(); ++y) {
            const Tile* tile = board.TileAt(x, y);
            const GamePiece* piece = grid.At(x, y).Get();
            if (!tile) {
                faults.Add("no tile at " + CellText(x, y));
                continue;
            }
            if (tile->tileType == TileType::Obstacle) {
                if (piece) {
                    faults.Add("obstacle " + CellText(x, y) + " holds a piece");
                    // The piece is a fault here but still counts as held, so the later passes can
                    // find it in a second cell and do not report it again as being in no cell.
                    held.emplace_back(piece, grid.Index(x, y));
                }
                continue;
            }
            if (!piece) {
                faults.Add("no piece at " + CellText(x, y));
                continue;
            }
            if (!IsLive(*piece)) faults.Add("the piece at " + CellText(x, y) + " is destroyed or switched off");
            if (piece->xIndex != x || piece->yIndex != y) {
                faults.Add("the piece at " + CellText(x, y) + " records " + CellText(piece->xIndex, piece->yIndex));
            }
            held.emplace_back(piece, grid.Index(x, y));
        }
    }
    // Pairs sort by piece and then by cell, so the entries of a piece held more than once end up
    // side by side and comparing neighbours is enough. A piece in three cells gives two messages.
    std::sort(held.begin(), held.end());
    for (std::size_t i = 1; i < held.size(); ++i) {
        if (held[i].first != held[i - 1].first) continue;
        // Cell indices run up each column in turn, so dividing by the height gives x and the
        // remainder gives y: in a grid 9 high, index 21 is (2,3).
        const int h = grid.Height();
        faults.Add("one piece stands in " + CellText(held[i - 1].second / h, held[i - 1].second % h) + " and " +
                   CellText(held[i].second / h, held[i].second % h));
    }

    // A negative result means that no cell differs.
    if (const int c = board.CellOutOfStep(); c >= 0) {
        faults.Add("the board's kept kinds differ from its grid at " + CellText(c / grid.Height(), c % grid.Height()));
    }

    // A live piece on the board that no cell holds is drawn but can never be matched or cleared.
    for (const engine::Transform* child : board.GetGameObject().GetTransform().Children()) {
        const GamePiece* piece = child->GetGameObject().GetComponent<GamePiece>();
        if (!piece || !IsLive(*piece)) continue;
        // No cell index is negative, so -1 sorts before each entry of this piece and the search
        // lands on its first one, if it has any.
        const auto it = std::lower_bound(held.begin(), held.end(), std::pair<const GamePiece*, int>{piece, -1});
        if (it == held.end() || it->first != piece) {
            faults.Add("a piece recording " + CellText(piece->xIndex, piece->yIndex) + " is on the board in no cell");
        }
    }
    return faults.Result();
}

std::string DescribeBoard(const Board& board) {
    const PieceGrid& grid = board.AllGamePieces();
    std::string text;
    for (int y = grid.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < grid.Width(); ++x) {
            const Tile* tile = board.TileAt(x, y);
            const GamePiece* piece = grid.At(x, y).Get();
            char c = '.';
            // The piece is looked at before the tile, so one standing on an obstacle shows its
            // letter and not '#'.
            if (piece) {
                const std::string_view name = ToName(piece->matchValue);
                c = name.empty() ? '?' : name.front();
            } else if (!tile) {
                c = '?';
            } else if (tile->tileType == TileType::Obstacle) {
                c = '#';
            }
            text += c;
        }
        if (y > 0) text += '\n';
    }
    return text;
}

void CheckBoardInvariantsInDebug([[maybe_unused]] const Board& board) {
#ifndef NDEBUG
    if (board.isRefilling) return;
    if (auto broken = CheckBoardInvariants(board)) {
        board.GetEngine().GetLog().Warning("BOARD: invariant broken: " + *broken + "\n" + DescribeBoard(board));
    }
#endif
}

std::string CellText(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

}  // namespace orbita
