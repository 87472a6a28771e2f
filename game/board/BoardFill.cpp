// Board: the random draws, the fill without ready-made matches and the fill from a list.

#include <algorithm>
#include <array>
#include <deque>

#include "engine/runtime/Engine.h"
#include "engine/runtime/TemplatePool.h"
#include "game/board/Board.h"
#include "game/board/Collectible.h"
#include "game/board/GamePiece.h"
#include "game/board/Tile.h"

namespace orbita {

namespace {
// A cell is redrawn (or, from a list, exchanged) at most this often while it completes a run.
constexpr int MAX_REDRAWS = 100;
constexpr int FILL_MATCH_LENGTH = 3;
}  // namespace

engine::TemplateRef Board::GetRandomObject(const std::vector<engine::TemplateRef>& objects) {
    if (objects.empty()) {
        GetEngine().GetLog().Warning("ERROR:  BOARD.GetRandomObject has no objects to draw from!");
        return {};
    }
    const int index = GetEngine().GetRandom().Range(0, static_cast<int>(objects.size()));
    const engine::TemplateRef& drawn = objects[static_cast<std::size_t>(index)];
    if (!drawn) {
        // The sentence follows the index with no space, as the log has always read.
        GetEngine().GetLog().Warning("ERROR:  BOARD.GetRandomObject at index " + std::to_string(index) +
                                     "does not contain a valid object template!");
    }
    return drawn;
}

GamePiece* Board::FillRandomGamePieceAt(int x, int y, int falseYOffset, float moveTime) {
    if (!IsWithinBounds(x, y)) return nullptr;
    return PlaceDrawnAt(GetRandomGamePiece(), x, y, falseYOffset, moveTime);
}

GamePiece* Board::FillRandomCollectibleAt(int x, int y, int falseYOffset, float moveTime) {
    if (!IsWithinBounds(x, y)) return nullptr;
    return PlaceDrawnAt(GetRandomCollectible(), x, y, falseYOffset, moveTime);
}

GamePiece* Board::PlaceDrawnAt(const engine::TemplateRef& drawn, int x, int y, int falseYOffset, float moveTime) {
    // An empty entry has been reported; the cell stays empty until the next fill.
    if (!drawn) return nullptr;
    engine::GameObject* object = GetEngine().Instantiate(drawn.name, {});
    if (!object) return nullptr;
    object->GetTransform().SetLocalRotation(0);
    // Looked up once: a failed cast through the sprite drawer's two bases is dear.
    GamePiece* piece = object->GetComponent<GamePiece>();
    MakeGamePiece(*object, piece, x, y, falseYOffset, moveTime);
    return piece;
}

void Board::KeepPiecesReady() {
    // A whole board, and as many again: a fill redraws cells, and pieces cleared in a frame come
    // back to the pool only at its end. Bombs and collectibles come a few at a time.
    constexpr std::size_t BOMBS_READY = 4;
    const std::size_t cells =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    engine::TemplatePool& pool = GetEngine().Pool();
    for (const engine::TemplateRef& piece : gamePieceTemplates) {
        if (piece) pool.Prewarm(piece.name, 2 * cells);
    }
    for (const engine::TemplateRef& collectible : collectibleTemplates) {
        if (collectible) pool.Prewarm(collectible.name, static_cast<std::size_t>(std::max(maxCollectibles, 0)));
    }
    for (const auto* bombs : {&adjacentBombTemplates, &columnBombTemplates, &rowBombTemplates}) {
        for (const engine::TemplateRef& bomb : *bombs) {
            if (bomb) pool.Prewarm(bomb.name, BOMBS_READY);
        }
    }
    if (colorBombTemplate) pool.Prewarm(colorBombTemplate.name, BOMBS_READY);
}

void Board::FillBoard(int falseYOffset, float moveTime) {
    const int top = m_allGamePieces.Height() - 1;
    // The fill reads the kept kinds, which follow each piece it places.
    CurrentCells();
    for (int x = 0; x < m_allGamePieces.Width(); ++x) {
        for (int y = 0; y < m_allGamePieces.Height(); ++y) {
            const bool held = m_snapshot.IsCurrentPlain() ? !m_snapshot.IsEmpty(m_allGamePieces.Index(x, y))
                                                          : PieceAt(x, y) != nullptr;
            if (held || IsObstacleAt(x, y)) continue;
            if (y == top && CanAddCollectible()) {
                // Collectibles are not tested for matches.
                FillRandomCollectibleAt(x, y, falseYOffset, moveTime);
                ++collectibleCount;
                continue;
            }
            FillRandomGamePieceAt(x, y, falseYOffset, moveTime);
            for (int i = 0; i < MAX_REDRAWS; ++i) {
                if (!HasMatchOnFill(x, y, FILL_MATCH_LENGTH)) break;
                ClearPieceAt(x, y);
                FillRandomGamePieceAt(x, y, falseYOffset, moveTime);
            }
        }
    }
}

bool Board::HasMatchOnFill(int x, int y, int minLength) const {
    // Right and above are still empty during a full fill; what a refill forms there is left for
    // the cascade.
    return RunReaches(x, y, -1, 0, minLength) || RunReaches(x, y, 0, -1, minLength);
}

bool Board::RunReaches(int x, int y, int dx, int dy, int minLength) const {
    if (m_snapshot.IsCurrentPlain() && IsWithinBounds(x, y)) return KindsReach(x, y, dx, dy, minLength);
    constexpr int INLINE_LENGTH = 8;
    if (minLength > INLINE_LENGTH)
        return FindMatches(x, y, {static_cast<float>(dx), static_cast<float>(dy)}, minLength).has_value();
    const GamePiece* start = PieceAt(x, y);
    if (!start) return false;
    std::array<const GamePiece*, INLINE_LENGTH> listed{start};
    int count = 1;
    const int longest = std::max(m_allGamePieces.Width(), m_allGamePieces.Height());
    for (int i = 1; i < longest - 1 && count < minLength; ++i) {
        const GamePiece* p = PieceAt(x + i * dx, y + i * dy);
        if (!p || p->matchValue != start->matchValue || p->matchValue == MatchValue::None) break;
        if (std::find(listed.begin(), listed.begin() + count, p) != listed.begin() + count) break;
        listed[static_cast<std::size_t>(count++)] = p;
    }
    return count >= minLength;
}

// RunReaches on the kept kinds: with every piece in the one cell it records, a walk never meets
// a piece twice, so equal kinds are all it needs.
bool Board::KindsReach(int x, int y, int dx, int dy, int minLength) const {
    const GridSnapshot& s = m_snapshot;
    const int start = s.Index(x, y);
    if (s.IsEmpty(start)) return false;
    const MatchValue value = s.Value(start);
    int count = 1;
    const int longest = std::max(s.Width(), s.Height());
    for (int i = 1; i < longest - 1 && count < minLength; ++i) {
        const int cx = x + i * dx;
        const int cy = y + i * dy;
        if (!s.Contains(cx, cy)) break;
        const int c = s.Index(cx, cy);
        if (s.IsEmpty(c) || s.Value(c) != value || value == MatchValue::None) break;
        ++count;
    }
    return count >= minLength;
}

bool Board::CanAddCollectible() {
    // Drawn on every call, so that the random sequence does not depend on the other conditions.
    const float draw = GetEngine().GetRandom().Range(0.0f, 1.0f);
    return draw <= chanceForCollectible && !collectibleTemplates.empty() && collectibleCount < maxCollectibles;
}

PieceList Board::FindCollectiblesAt(int row, bool clearedAtBottomOnly) const {
    PieceList found;
    for (int x = 0; x < m_allGamePieces.Width(); ++x) {
        GamePiece* p = PieceAt(x, row);
        const auto* c = p ? p->GetGameObject().GetComponent<Collectible>() : nullptr;
        if (c && (!clearedAtBottomOnly || c->clearedAtBottom)) found.push_back(p);
    }
    return found;
}

PieceList Board::FindAllCollectibles() const {
    PieceList all;
    for (int row = 0; row < m_allGamePieces.Height(); ++row) UnionInto(all, FindCollectiblesAt(row, false));
    return all;
}

void Board::FillBoardFromList(const PieceList& pieces) {
    std::deque<PieceRef> queue;
    for (const auto& p : pieces) {
        if (p) queue.push_back(p);
    }
    for (int x = 0; x < m_allGamePieces.Width(); ++x) {
        for (int y = 0; y < m_allGamePieces.Height(); ++y) {
            if (PieceAt(x, y) || IsObstacleAt(x, y)) continue;
            // Only the shuffle calls this, with exactly the pieces of such cells; a short list
            // leaves the remaining cells empty.
            if (queue.empty()) return;
            // Only the grid changes here; the kept cells are taken again at the next walk.
            m_snapshot.MarkStale();
            PieceRef& cell = m_allGamePieces.At(x, y);
            cell = queue.front();
            queue.pop_front();
            for (int i = 0; i < MAX_REDRAWS; ++i) {
                if (!HasMatchOnFill(x, y, FILL_MATCH_LENGTH)) break;
                queue.push_back(cell);
                cell = queue.front();
                queue.pop_front();
            }
        }
    }
}

}  // namespace orbita
