#pragma once
// GridSnapshot: the kinds and identities of a piece grid, copied into flat arrays at the start
// of a whole-board walk (all matches, the deadlock test). The walk then reads small arrays
// instead of following every piece, and each piece gets an id, so identity tests are array
// look-ups. A piece held by two cells gets one id (its first cell, x outer, y inner).
//
//   snapshot.Take(board.AllGamePieces());
//   if (snapshot.Id(c) != GridSnapshot::EMPTY && snapshot.Value(c) == v) ...
//
// It reads the grid it was taken from for the pieces themselves, so it is valid until that
// grid changes. The board keeps one current instead of taking it per walk: it reports every
// write to its grid (Set) and every change of a piece it holds (NoteRecorded, NoteValue,
// NoteGone). While each piece has one cell and records it, a write is a few stores; anything
// else marks it stale, and the next walk takes it afresh (Current).

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "game/board/Grid.h"
#include "game/common/MatchValue.h"

namespace orbita {

class GamePiece;

using PieceGrid = Grid<engine::Ref<GamePiece>>;

class GridSnapshot {
public:
    static constexpr int EMPTY = -1;

    void Take(const PieceGrid& grid);

    // Kept current by the grid's owner. Current takes the grid again when something was not
    // followed.
    const GridSnapshot& Current(const PieceGrid& grid);
    void MarkStale() { m_stale = true; }
    // The grid's cell now holds `piece` (or nothing).
    void Set(int cell, GamePiece* piece);
    // The piece records another cell, has another kind, or is about to be deleted.
    void NoteRecorded(GamePiece& piece);
    void NoteValue(GamePiece& piece);
    void NoteGone(GamePiece& piece);
    // The first cell whose kind or piece the snapshot, while not stale, reads otherwise than the
    // grid; -1 when it agrees or is stale anyway.
    int FirstDifference(const PieceGrid& grid) const;
    // Every piece in one cell, the cell it records: the state the fast walks need.
    bool IsPlain() const { return m_allAtHome && !m_duplicates; }
    // Not stale and plain: the kinds alone answer for the grid, cell by cell.
    bool IsCurrentPlain() const { return !m_stale && IsPlain(); }
    // The kinds, one byte a cell, x-major; an empty cell reads EMPTY_VALUE.
    const std::uint8_t* Values() const { return m_values.data(); }
    static constexpr std::uint8_t EMPTY_VALUE = 255;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Size() const { return m_width * m_height; }
    bool Contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    int Index(int x, int y) const { return x * m_height + y; }

    bool IsEmpty(int cell) const { return m_values[static_cast<std::size_t>(cell)] == EMPTY_VALUE; }
    // The piece's id, or EMPTY for a cell without a present piece.
    int Id(int cell) const {
        if (m_duplicates) return m_ids[static_cast<std::size_t>(cell)];
        return IsEmpty(cell) ? EMPTY : cell;
    }
    // The piece's kind; an empty cell reads as a value that equals no kind, None included.
    MatchValue Value(int cell) const { return static_cast<MatchValue>(m_values[static_cast<std::size_t>(cell)]); }
    GamePiece* Piece(int cell) const;
    // The cell the piece records (xIndex, yIndex), which may differ from where the grid holds
    // it. Kept in 16 bits: a recorded cell far outside the board reads as one just as far out.
    int RecordedX(int cell) const {
        return m_allAtHome ? cell / m_height : m_recorded[static_cast<std::size_t>(cell)].x;
    }
    int RecordedY(int cell) const {
        return m_allAtHome ? cell % m_height : m_recorded[static_cast<std::size_t>(cell)].y;
    }
    // Whether every piece records the cell that holds it (the usual case), so that a piece's
    // recorded cell is its cell and its id is that cell.
    bool AllAtHome() const { return m_allAtHome; }
    // Whether some piece is held by two cells; without that a piece's id is its cell.
    bool HasDuplicates() const { return m_duplicates; }

private:
    struct Recorded {
        std::int16_t x;
        std::int16_t y;
    };

    // Recorded cells and ids by identity, for grids where some piece is not in the cell it
    // records.
    void TakeAway();
    // Whether the snapshot holds the piece, while plain (it is then in the cell it records).
    bool Holds(const GamePiece& piece) const;
    // Whether a change to the piece is the snapshot's to follow cell by cell; marks it stale
    // when it cannot.
    bool Follows(const GamePiece& piece);

    const PieceGrid* m_grid = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_allAtHome = true;
    bool m_duplicates = false;
    bool m_stale = true;
    // Marks the pieces of this snapshot (GamePiece::m_heldStamp) while it is plain.
    std::uint64_t m_stamp = 0;
    // One byte a cell: 232 kinds fit, and a 128 × 128 board stays in the first-level cache.
    std::vector<std::uint8_t> m_values;
    std::vector<GamePiece*> m_pieces;
    std::vector<Recorded> m_recorded;
    std::vector<int> m_ids;
};

}  // namespace orbita
