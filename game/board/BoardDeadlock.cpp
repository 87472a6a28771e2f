/*
 * Decides whether a grid still holds a move by testing a window of listLength cells from each
 * cell, along the row and up the column. IsDeadlocked first points m_cells at a snapshot of the
 * grid, then runs one of two window tests, a short one on kinds alone or a general one that also
 * tracks piece identity. Both tests read m_cells, so they are valid only after IsDeadlocked has
 * set it for the grid in question. HasMoveAt and its list helpers apply the same rule straight to
 * a PieceGrid and use no member state.
 */
#include "game/board/BoardDeadlock.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/board/Board.h"
#include "game/board/GamePiece.h"

namespace orbita {

// A grid with no room for a single window, such as 2 x 2 with a listLength of 3, has no move and
// counts as deadlocked.
bool BoardDeadlock::IsDeadlocked(const PieceGrid& allPieces, int listLength) {
    // The board's own grid comes with its kinds kept current; any other is read here.
    Board* board = GetGameObject().GetComponent<Board>();
    // The grids are compared by address, so even an exact copy of the board's grid takes the
    // snapshot path below.
    if (board && &std::as_const(*board).AllGamePieces() == &allPieces) {
        m_cells = &board->CurrentCells();
    } else {
        m_snapshot.Take(allPieces);
        m_cells = &m_snapshot;
    }
    // Reserving up front spares the window walk from growing the buffer. The max keeps a negative
    // length from turning into a huge unsigned size.
    if (m_window.capacity() < static_cast<std::size_t>(std::max(listLength, 0))) {
        m_window.reserve(static_cast<std::size_t>(listLength));
    }
    bool found = false;
    for (int x = 0; x < allPieces.Width(); ++x) {
        for (int y = 0; y < allPieces.Height(); ++y) {
            // Non-short-circuit: both windows of every cell are looked at.
            if (listLength == 3 && !m_cells->HasDuplicates()) {
                found |= HasMoveOfThree(x, y, true);
                found |= HasMoveOfThree(x, y, false);
            } else {
                found |= HasMoveInSnapshot(x, y, listLength, true);
                found |= HasMoveInSnapshot(x, y, listLength, false);
            }
        }
    }
    return !found;
}

// The game's window of three on a grid where each piece has one cell, so a piece's identity is
// its cell: the same answers as HasMoveInSnapshot, with the kinds alone.
bool BoardDeadlock::HasMoveOfThree(int x, int y, bool checkRow) const {
    const GridSnapshot& s = *m_cells;
    const int dx = checkRow ? 1 : 0;
    const int dy = checkRow ? 0 : 1;
    // Checking the far end is enough: (x, y) is on the grid and the steps only go right or up, so
    // the middle cell is inside too.
    if (!s.Contains(x + 2 * dx, y + 2 * dy)) return false;
    const int c0 = s.Index(x, y);
    const int c1 = s.Index(x + dx, y + dy);
    const int c2 = s.Index(x + 2 * dx, y + 2 * dy);
    if (s.IsEmpty(c0) || s.IsEmpty(c1) || s.IsEmpty(c2)) return false;
    const MatchValue a = s.Value(c0);
    const MatchValue b = s.Value(c1);
    const MatchValue c = s.Value(c2);
    // Three equal pieces already standing count as a move, but three of kind None do not.
    if (a == b && b == c) return a != MatchValue::None;
    // The pair and the odd piece; at most one pair when not all three are equal.
    int odd = 0;  // its place in the window
    int pairA = 0;
    int pairB = 0;
    MatchValue kind = MatchValue::None;
    if (a == b) {
        kind = a, odd = 2, pairA = c0, pairB = c1;
    } else if (a == c) {
        kind = a, odd = 1, pairA = c0, pairB = c2;
    } else if (b == c) {
        kind = b, odd = 0, pairA = c1, pairB = c2;
    }
    // Still None when all three kinds differ, and also when the pair itself is of kind None;
    // neither can become a match.
    if (kind == MatchValue::None) return false;
    const int oddCell = odd == 0 ? c0 : odd == 1 ? c1 : c2;
    // The neighbours are those of the odd piece's recorded place, as in HasMoveAt. With every
    // piece at home that place follows from the window: for x = 4 in a row and odd = 1, ox is 5.
    const bool home = s.AllAtHome();
    const int ox = home ? x + odd * dx : s.RecordedX(oddCell);
    const int oy = home ? y + odd * dy : s.RecordedY(oddCell);
    const std::array<std::array<int, 2>, 4> around{{{ox - 1, oy}, {ox + 1, oy}, {ox, oy + 1}, {ox, oy - 1}}};
    for (const auto& [nx, ny] : around) {
        if (!s.Contains(nx, ny)) continue;
        const int n = s.Index(nx, ny);
        // The pair's own cells are left out. In A A B the left neighbour of B is the second A, and
        // counting it would turn every such pair into a move.
        if (n != pairA && n != pairB && s.Value(n) == kind) return true;
    }
    return false;
}

// Same rule as HasMoveAt for any listLength, and for grids where one piece fills several cells. It
// collects the window's cell indexes, picks the kind, then answers from a full run or counts
// pieces by identity.
bool BoardDeadlock::HasMoveInSnapshot(int x, int y, int listLength, bool checkRow) {
    const GridSnapshot& s = *m_cells;
    m_window.clear();
    for (int i = 0; i < listLength; ++i) {
        const int cx = checkRow ? x + i : x;
        const int cy = checkRow ? y : y + i;
        if (s.Contains(cx, cy) && s.Id(s.Index(cx, cy)) != GridSnapshot::EMPTY) m_window.push_back(s.Index(cx, cy));
    }
    const int n = static_cast<int>(m_window.size());
    // A short window has neither a standing match nor an odd piece.
    if (n < listLength) return false;
    const auto cell = [&](int i) { return m_window[static_cast<std::size_t>(i)]; };

    // The last kind, in order of first appearance, with enough pieces.
    bool found = false;
    MatchValue kind = MatchValue::None;
    int kindCount = 0;
    for (int i = 0; i < n; ++i) {
        const MatchValue v = s.Value(cell(i));
        bool firstSeen = true;
        // A kind is counted once, from its first cell, so the count below can start at i.
        for (int j = 0; j < i && firstSeen; ++j) firstSeen = s.Value(cell(j)) != v;
        if (!firstSeen || v == MatchValue::None) continue;
        int count = 0;
        for (int j = i; j < n; ++j) count += s.Value(cell(j)) == v ? 1 : 0;
        // Later kinds overwrite earlier ones, as in GetMinimumMatches. This shows with a
        // listLength of 2: the threshold is 1, and a window A B settles on B.
        if (count >= listLength - 1) {
            found = true;
            kind = v;
            kindCount = count;
        }
    }
    const int matches = found ? kindCount : 0;
    // Only a window exactly one piece short goes on. For a listLength of 3, a count of 3 returns
    // true here, no kind found returns false, and 2 continues.
    if (!(found && n == listLength && matches == listLength - 1)) return matches >= listLength;

    // Pieces of the kind, each once: the union below counts identities, not cells.
    const auto isKindPiece = [&](int id) {
        for (int i = 0; i < n; ++i) {
            if (s.Value(cell(i)) == kind && s.Id(cell(i)) == id) return true;
        }
        return false;
    };
    // One piece filling two cells counts once, so with one matching neighbour the total is 2 and a
    // run of three is not reached.
    int distinct = 0;
    for (int i = 0; i < n; ++i) {
        if (s.Value(cell(i)) != kind) continue;
        bool first = true;
        for (int j = 0; j < i && first; ++j) first = s.Id(cell(j)) != s.Id(cell(i));
        distinct += first ? 1 : 0;
    }
    // Exactly one cell in the window is not of the kind, so the scan below stops inside it.
    int odd = 0;
    while (s.Value(cell(odd)) == kind) ++odd;
    const int ox = s.RecordedX(cell(odd));
    const int oy = s.RecordedY(cell(odd));
    const std::array<std::array<int, 2>, 4> around{{{ox - 1, oy}, {ox + 1, oy}, {ox, oy + 1}, {ox, oy - 1}}};
    // Identities of the neighbours already met; a piece touching the odd place from two sides must
    // add only one.
    std::array<int, 4> listed{};
    int listedCount = 0;
    int added = 0;
    for (const auto& [nx, ny] : around) {
        if (!s.Contains(nx, ny)) continue;
        const int c = s.Index(nx, ny);
        const int id = s.Id(c);
        if (id == GridSnapshot::EMPTY) continue;
        bool seen = false;
        for (int k = 0; k < listedCount; ++k) seen = seen || listed[static_cast<std::size_t>(k)] == id;
        if (seen) continue;
        listed[static_cast<std::size_t>(listedCount++)] = id;
        // Compared by identity, since a piece of the window can also fill a neighbouring cell
        // outside it.
        if (!isKindPiece(id) && s.Value(c) == kind) ++added;
    }
    return distinct + added >= listLength;
}

// Traced for A A B and a listLength of 3: matches holds both A, odd is B, and an A beside B brings
// the union to 3. In A A A there is no odd piece and the three matches suffice alone.
bool BoardDeadlock::HasMoveAt(const PieceGrid& allPieces, int x, int y, int listLength, bool checkRow) const {
    const PieceList pieces = GetRowOrColumnList(allPieces, x, y, listLength, checkRow);
    PieceList matches = GetMinimumMatches(pieces, listLength - 1);
    const GamePiece* odd = nullptr;
    if (static_cast<int>(pieces.size()) == listLength && static_cast<int>(matches.size()) == listLength - 1) {
        for (const auto& p : pieces) {
            if (!Contains(matches, p.Get())) {
                odd = p.Get();
                break;
            }
        }
    }
    // A listLength of 1 on a None piece gives an odd piece with no matches, so front() needs the
    // second test.
    if (odd && !matches.empty()) {
        const MatchValue kind = matches.front()->matchValue;
        PieceList more;
        for (const auto& n : GetNeighbors(allPieces, odd->xIndex, odd->yIndex)) {
            if (!Contains(matches, n.Get()) && n->matchValue == kind) more.push_back(n);
        }
        matches = Union(matches, more);
    }
    return static_cast<int>(matches.size()) >= listLength;
}

// Empty and outside cells are skipped rather than ending the run, so the list can be shorter than
// listLength. HasMoveAt then looks for no odd piece.
PieceList BoardDeadlock::GetRowOrColumnList(const PieceGrid& allPieces, int x, int y, int listLength,
                                            bool checkRow) const {
    PieceList out;
    for (int i = 0; i < listLength; ++i) {
        const int cx = checkRow ? x + i : x;
        const int cy = checkRow ? y : y + i;
        if (allPieces.Contains(cx, cy) && allPieces.At(cx, cy)) out.push_back(allPieces.At(cx, cy));
    }
    return out;
}

PieceList BoardDeadlock::GetMinimumMatches(const PieceList& gamePieces, int minForMatch) const {
    PieceList best;
    std::vector<MatchValue> kinds;
    for (const auto& p : gamePieces) {
        if (!p) continue;
        const MatchValue v = p->matchValue;
        // Each kind is grouped once, at its first piece; without this, a repeated kind would be
        // grouped again and could replace a later one.
        if (std::find(kinds.begin(), kinds.end(), v) != kinds.end()) continue;
        kinds.push_back(v);
        PieceList group;
        for (const auto& q : gamePieces) {
            if (q && q->matchValue == v) group.push_back(q);
        }
        if (static_cast<int>(group.size()) >= minForMatch && v != MatchValue::None) best = std::move(group);
    }
    // Empty when no group qualifies, which HasMoveAt counts as zero matches.
    return best;
}

PieceList BoardDeadlock::GetNeighbors(const PieceGrid& allPieces, int x, int y) const {
    PieceList out;
    for (const auto& [nx, ny] : std::array<std::array<int, 2>, 4>{{{x - 1, y}, {x + 1, y}, {x, y + 1}, {x, y - 1}}}) {
        if (!allPieces.Contains(nx, ny)) continue;
        const PieceRef& p = allPieces.At(nx, ny);
        if (p && !Contains(out, p.Get())) out.push_back(p);
    }
    return out;
}

}  // namespace orbita
