#include "game/board/GridSnapshot.h"

#include <algorithm>
#include <atomic>

#include "game/board/GamePiece.h"

namespace orbita {

namespace {

static_assert(MATCH_VALUE_COUNT < 255, "a kind must fit in one byte, beside the empty mark");

// Shared by every snapshot, so that two walks never take one stamp for the other's.
std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Boards are far smaller than 16 bits; a cell beyond stays beyond, two cells away at least.
std::int16_t Narrow(int v) { return static_cast<std::int16_t>(std::clamp(v, -30000, 30000)); }

}  // namespace

GamePiece* GridSnapshot::Piece(int cell) const { return m_pieces[static_cast<std::size_t>(cell)]; }

void GridSnapshot::Take(const PieceGrid& grid) {
    m_grid = &grid;
    m_stale = true;
    m_width = grid.Width();
    m_height = grid.Height();
    m_values.resize(static_cast<std::size_t>(grid.Size()));
    m_pieces.resize(static_cast<std::size_t>(grid.Size()));
    // A piece records one cell, so two cells can hold the same piece only if one of them is not
    // the cell it records. While every piece records its own cell, one byte a cell is all the
    // walks need.
    bool allAtHome = true;
    int c = 0;
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y, ++c) {
            GamePiece* p = grid[c].Get();
            m_values[static_cast<std::size_t>(c)] = p ? static_cast<std::uint8_t>(p->matchValue) : EMPTY_VALUE;
            m_pieces[static_cast<std::size_t>(c)] = p;
            if (p) allAtHome = allAtHome && p->xIndex == x && p->yIndex == y;
        }
    }
    m_allAtHome = allAtHome;
    m_duplicates = false;
    if (!allAtHome) TakeAway();
}

const GridSnapshot& GridSnapshot::Current(const PieceGrid& grid) {
    if (!m_stale && m_grid == &grid) return *this;
    Take(grid);
    // Only a kept snapshot marks its pieces: one taken for a single walk must not unmark them.
    m_stamp = NextStamp();
    if (IsPlain()) {
        for (GamePiece* p : m_pieces) {
            if (p) p->m_heldStamp = m_stamp;
        }
    }
    m_stale = false;
    return *this;
}

bool GridSnapshot::Holds(const GamePiece& piece) const { return piece.m_heldStamp == m_stamp; }

void GridSnapshot::Set(int cell, GamePiece* piece) {
    if (m_stale || !IsPlain()) {
        m_stale = true;
        return;
    }
    const auto i = static_cast<std::size_t>(cell);
    GamePiece* old = m_pieces[i];
    if (old && old == piece) {
        // Put again into the cell it holds (a drop-in's arrival).
        m_values[i] = static_cast<std::uint8_t>(piece->matchValue);
        return;
    }
    // The cell's piece leaves it; plain, it was in no other cell.
    if (old) old->m_heldStamp = 0;
    m_values[i] = EMPTY_VALUE;
    m_pieces[i] = nullptr;
    if (!piece) return;
    // A piece in a second cell, or in a cell it does not record: the walks need identities.
    if (Holds(*piece) || !Contains(piece->xIndex, piece->yIndex) || Index(piece->xIndex, piece->yIndex) != cell) {
        m_stale = true;
        return;
    }
    m_values[i] = static_cast<std::uint8_t>(piece->matchValue);
    m_pieces[i] = piece;
    piece->m_heldStamp = m_stamp;
}

bool GridSnapshot::Follows(const GamePiece& piece) {
    if (m_stale) return false;
    if (IsPlain()) return Holds(piece);
    // Identities and recorded cells were read once; a change to any piece needs them again.
    m_stale = true;
    return false;
}

void GridSnapshot::NoteRecorded(GamePiece& piece) {
    if (Follows(piece)) m_stale = true;
}

void GridSnapshot::NoteValue(GamePiece& piece) {
    if (!Follows(piece)) return;
    m_values[static_cast<std::size_t>(Index(piece.xIndex, piece.yIndex))] = static_cast<std::uint8_t>(piece.matchValue);
}

void GridSnapshot::NoteGone(GamePiece& piece) {
    if (Follows(piece)) m_stale = true;
}

int GridSnapshot::FirstDifference(const PieceGrid& grid) const {
    if (m_stale || m_grid != &grid || grid.Size() != Size()) return -1;
    for (int c = 0; c < Size(); ++c) {
        const GamePiece* p = grid[c].Get();
        const auto i = static_cast<std::size_t>(c);
        const std::uint8_t value = p ? static_cast<std::uint8_t>(p->matchValue) : EMPTY_VALUE;
        if (m_values[i] != value || m_pieces[i] != p) return c;
    }
    return -1;
}

void GridSnapshot::TakeAway() {
    const std::uint64_t stamp = NextStamp();
    m_ids.resize(m_values.size());
    m_recorded.resize(m_values.size());
    bool duplicates = false;
    for (int c = 0; c < Size(); ++c) {
        GamePiece* p = (*m_grid)[c].Get();
        const auto i = static_cast<std::size_t>(c);
        if (!p) {
            m_ids[i] = EMPTY;
            continue;
        }
        m_recorded[i] = {Narrow(p->xIndex), Narrow(p->yIndex)};
        if (p->m_walkStamp != stamp) {
            p->m_walkStamp = stamp;
            p->m_walkCell = c;
        } else {
            duplicates = true;
        }
        m_ids[i] = p->m_walkCell;
    }
    m_duplicates = duplicates;
}

}  // namespace orbita
