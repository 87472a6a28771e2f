// Board: the clear, collapse and refill cascade.

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "game/audio/SoundManager.h"
#include "game/board/Board.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardInvariants.h"
#include "game/board/Collectible.h"
#include "game/board/GamePiece.h"
#include "game/board/ParticleManager.h"
#include "game/board/Tile.h"
#include "game/level/GameManager.h"
#include "game/level/TimeBonus.h"

namespace orbita {

namespace {
constexpr double PASS_START_WAIT = 0.2;
constexpr double CLEAR_TO_COLLAPSE_WAIT = 0.25;
constexpr double COLLAPSE_TO_CHAIN_WAIT = 0.2;
constexpr double REFILL_TO_PASS_WAIT = 0.2;
constexpr double SHUFFLE_WAIT = 1.0;
constexpr float ROW_FALL_TIME = 0.1f;
constexpr std::size_t BONUS_CALL_SIZE = 4;
constexpr int CALL_BONUS = 20;
constexpr int MATCH_LENGTH = 3;

// A listed piece that the grid does not hold at its recorded cell: clearing by that cell would
// take another piece (or none) and leave this one standing.
bool IsOutOfPlace(const Board& board, const GamePiece& piece) {
    return board.PieceAt(piece.xIndex, piece.yIndex) != &piece;
}
}  // namespace

engine::Routine Board::ClearAndRefillBoardRoutine(PieceList gamePieces) {
    ++m_runningCascades;
    m_playerInputEnabled = false;
    isRefilling = true;
    // A booster's cascade moves the picked piece away from under the selection.
    m_selectedTile.Reset();

    // A piece still gliding to the cell the grid gave it (the shuffle's glides) records that
    // cell on arrival; wait for those arrivals so that nothing is cleared by a stale cell. One
    // that is out of place with no glide to bring it in is left out.
    while (std::any_of(gamePieces.begin(), gamePieces.end(),
                       [&](const PieceRef& p) { return p && p->IsMoving() && IsOutOfPlace(*this, *p); })) {
        co_await engine::NextFrame{};
    }
    std::erase_if(gamePieces, [&](const PieceRef& p) { return p && IsOutOfPlace(*this, *p); });

    PieceList matches = std::move(gamePieces);
    m_scoreMultiplier = 0;
    do {
        ++m_scoreMultiplier;
        co_await ClearAndCollapseRoutine(std::move(matches));
        co_await engine::NextFrame{};
        co_await RefillRoutine();
        matches = FindAllMatches();
        co_await engine::WaitForSeconds{REFILL_TO_PASS_WAIT};
    } while (!matches.empty());

    BoardDeadlock* deadlock = m_boardDeadlock.Get();
    if (deadlock && deadlock->IsDeadlocked(m_allGamePieces, MATCH_LENGTH)) {
        co_await engine::WaitForSeconds{SHUFFLE_WAIT};
        co_await ShuffleBoardRoutine();
        co_await engine::WaitForSeconds{SHUFFLE_WAIT};
        co_await RefillRoutine();
    }

    // The shuffle's own cascade may still be moving the board; the last cascade to end hands
    // it back.
    if (--m_runningCascades > 0) co_return;
    m_playerInputEnabled = true;
    isRefilling = false;
    CheckBoardInvariantsInDebug(*this);
}

engine::Routine Board::ClearAndCollapseRoutine(PieceList gamePieces) {
    PieceList movedPieces;
    co_await engine::WaitForSeconds{PASS_START_WAIT};
    for (;;) {
        // Bombs among the pieces go off, then the bombs their blasts reach; bombs reached only
        // by that second blast are cleared without going off.
        UnionInto(gamePieces, GetBombedPieces(gamePieces));
        const PieceList bombedPieces = GetBombedPieces(gamePieces);
        UnionInto(gamePieces, bombedPieces);

        PieceList collected = FindCollectiblesAt(0, true);
        for (const auto& p : gamePieces) {
            if (p && p->GetGameObject().GetComponent<Collectible>() && PieceAt(p->xIndex, p->yIndex) == p.Get()) {
                UnionInto(collected, {p});
            }
        }
        collectibleCount -= static_cast<int>(
            std::count_if(collected.begin(), collected.end(), [](const PieceRef& p) { return static_cast<bool>(p); }));
        UnionInto(gamePieces, collected);

        const std::vector<int> columnsToCollapse = GetColumns(gamePieces);
        ClearPieceAt(gamePieces, bombedPieces);
        BreakTileAt(gamePieces);
        if (m_clickedTileBomb) {
            ActivateBomb(m_clickedTileBomb.Get());
            m_clickedTileBomb.Reset();
        }
        if (m_targetTileBomb) {
            ActivateBomb(m_targetTileBomb.Get());
            m_targetTileBomb.Reset();
        }

        co_await engine::WaitForSeconds{CLEAR_TO_COLLAPSE_WAIT};

        // A piece still gliding would ignore its fall and later land back in its old cell.
        PieceList inColumns;
        for (int column : columnsToCollapse) UnionInto(inColumns, GetColumnPieces(column));
        co_await WaitForGlidesRoutine(std::move(inColumns));

        movedPieces = CollapseColumn(columnsToCollapse);
        while (!IsCollapsed(movedPieces)) co_await engine::NextFrame{};
        co_await engine::WaitForSeconds{COLLAPSE_TO_CHAIN_WAIT};

        PieceList chain = Union(FindMatchesAt(movedPieces, MATCH_LENGTH), FindCollectiblesAt(0, true));
        if (chain.empty()) break;
        ++m_scoreMultiplier;
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayBonusSound();
        co_await ClearAndCollapseRoutine(std::move(chain));
    }
    co_await engine::NextFrame{};
}

engine::Routine Board::RefillRoutine() {
    FillBoard(fillYOffset, fillMoveTime);
    co_await engine::NextFrame{};
}

void Board::ClearAndRefillBoard(int x, int y) {
    if (!IsWithinBounds(x, y)) return;
    StartRoutine(ClearAndRefillBoardRoutine(PieceList{m_allGamePieces.At(x, y)}), "ClearAndRefillBoardRoutine");
}

void Board::ClearPieceAt(const PieceList& gamePieces, const PieceList& bombedPieces) {
    // The size of the whole call, not of one match.
    const int bonus = gamePieces.size() >= BONUS_CALL_SIZE ? CALL_BONUS : 0;
    GameManager* game = GameManager::Instance();
    for (const auto& ref : gamePieces) {
        GamePiece* piece = ref.Get();
        if (!piece) continue;
        const int x = piece->xIndex;
        const int y = piece->yIndex;
        // The object goes at the end of the frame; its fields stay readable until then.
        ClearPieceAt(x, y);
        if (game) {
            game->ScorePoints(piece, m_scoreMultiplier, bonus);
            if (const auto* bonus = piece->GetGameObject().GetComponent<TimeBonus>()) game->AddTime(bonus->bonusValue);
            game->UpdateCollectionGoals(piece);
        }
        if (ParticleManager* fx = m_particleManager.Get()) {
            if (Contains(bombedPieces, piece)) {
                fx->BombFXAt(x, y, 0);
            } else {
                fx->ClearPieceFXAt(x, y, 0);
            }
        }
    }
}

void Board::BreakTileAt(int x, int y) {
    Tile* tile = TileAt(x, y);
    if (!tile || tile->tileType != TileType::Breakable) return;
    if (ParticleManager* fx = m_particleManager.Get()) fx->BreakTileFXAt(tile->breakableValue, x, y, 0);
    tile->BreakTile();
}

void Board::BreakTileAt(const PieceList& gamePieces) {
    for (const auto& p : gamePieces) {
        if (p) BreakTileAt(p->xIndex, p->yIndex);
    }
}

PieceList Board::CollapseColumn(int column, float collapseTime) {
    PieceList moved;
    const int h = m_allGamePieces.Height();
    if (column < 0 || column >= m_allGamePieces.Width()) return moved;
    for (int y = 0; y < h - 1; ++y) {
        if (PieceAt(column, y) || IsObstacleAt(column, y)) continue;
        for (int j = y + 1; j < h; ++j) {
            GamePiece* piece = PieceAt(column, j);
            if (!piece) continue;
            piece->Move(column, y, collapseTime * static_cast<float>(j - y));
            // The kept cells follow a piece that leaves one cell before it records the next.
            m_snapshot.Set(m_allGamePieces.Index(column, j), nullptr);
            m_allGamePieces.At(column, y) = piece;
            piece->SetCoord(column, y);
            if (!Contains(moved, piece)) moved.push_back(piece);
            m_allGamePieces.At(column, j).Reset();
            m_snapshot.Set(m_allGamePieces.Index(column, y), piece);
            break;
        }
    }
    return moved;
}

PieceList Board::CollapseColumn(const std::vector<int>& columns) {
    PieceList moved;
    for (int c : columns) UnionInto(moved, CollapseColumn(c, ROW_FALL_TIME));
    return moved;
}

std::vector<int> Board::GetColumns(const PieceList& gamePieces) {
    std::vector<int> columns;
    for (const auto& p : gamePieces) {
        if (p && std::find(columns.begin(), columns.end(), p->xIndex) == columns.end()) columns.push_back(p->xIndex);
    }
    return columns;
}

}  // namespace orbita
