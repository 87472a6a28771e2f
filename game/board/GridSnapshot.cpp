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

GamePiece* GridSnapshot::Piece(int cell) const { return (*m_grid)[cell].Get(); }

void GridSnapshot::Take(const PieceGrid& grid) {
    m_grid = &grid;
    m_width = grid.Width();
    m_height = grid.Height();
    m_values.resize(static_cast<std::size_t>(grid.Size()));
    // A piece records one cell, so two cells can hold the same piece only if one of them is not
    // the cell it records. While every piece records its own cell, one byte a cell is all the
    // walks need.
    bool allAtHome = true;
    int c = 0;
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y, ++c) {
            const GamePiece* p = grid[c].Get();
            m_values[static_cast<std::size_t>(c)] = p ? static_cast<std::uint8_t>(p->matchValue) : EMPTY_VALUE;
            if (p) allAtHome = allAtHome && p->xIndex == x && p->yIndex == y;
        }
    }
    m_allAtHome = allAtHome;
    m_duplicates = false;
    if (!allAtHome) TakeAway();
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
