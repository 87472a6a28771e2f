/*
 * Finds the swaps that would be taken by trying each neighbouring pair on flat copies of the grid,
 * never on the pieces themselves. FindAll refreshes the copies through Take, then asks
 * AcceptsCells about each pair; Clears later scores a move on those same copies. Both exchange two
 * kinds in place, measure the runs through the two cells and exchange them back, so the arrays
 * always describe the unswapped board between calls. A board change therefore needs another
 * FindAll before Clears.
 */
#include "game/board/MoveFinder.h"

#include <algorithm>
#include <utility>

#include "game/board/Board.h"
#include "game/board/GamePiece.h"

namespace orbita {

namespace {
constexpr int MATCH_LENGTH = 3;
}  // namespace

void MoveFinder::Take(const PieceGrid& grid) {
    m_width = grid.Width();
    m_height = grid.Height();
    // FindMatches stops after max(width, height) - 2 steps.
    m_maxSteps = std::max(m_width, m_height) - 2;
    const auto size = static_cast<std::size_t>(grid.Size());
    m_values.resize(size);
    m_colorBombs.resize(size);
    for (int i = 0; i < grid.Size(); ++i) {
        const GamePiece* piece = grid[i].Get();
        m_values[static_cast<std::size_t>(i)] = piece ? static_cast<std::uint8_t>(piece->matchValue) : EMPTY;
        m_colorBombs[static_cast<std::size_t>(i)] = Board::IsColorBomb(piece) ? 1 : 0;
    }
}

const std::vector<SwapMove>& MoveFinder::FindAll(const PieceGrid& grid) {
    Take(grid);
    m_moves.clear();
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y) {
            // Looking only right and up visits each pair once; a 3 × 3 board has 12 such pairs.
            // The test is symmetric, so one answer serves both directions.
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (!Contains(x + dx, y + dy) || !AcceptsCells(Index(x, y), Index(x + dx, y + dy))) continue;
                m_moves.push_back({x, y, x + dx, y + dy});
                m_moves.push_back({x + dx, y + dy, x, y});
            }
        }
    }
    return m_moves;
}

bool MoveFinder::AcceptsCells(int a, int b) {
    auto& va = m_values[static_cast<std::size_t>(a)];
    auto& vb = m_values[static_cast<std::size_t>(b)];
    // The turn ends at once when either cell holds no piece.
    if (va == EMPTY || vb == EMPTY) return false;
    // A colour bomb's list holds at least the bomb itself, so its swap is always taken.
    if (m_colorBombs[static_cast<std::size_t>(a)] || m_colorBombs[static_cast<std::size_t>(b)]) return true;
    std::swap(va, vb);
    // Only the two changed cells can gain a run, so nothing else is scanned. Division and
    // remainder undo Index: at height 9, cell 31 is x 3, y 4. The result is kept until the kinds
    // are swapped back, or later pairs would be judged on an altered board.
    const bool taken = RunThrough(a / m_height, a % m_height) || RunThrough(b / m_height, b % m_height);
    std::swap(va, vb);
    return taken;
}

bool MoveFinder::RunThrough(int x, int y) const {
    const std::uint8_t value = m_values[static_cast<std::size_t>(Index(x, y))];
    if (value == EMPTY || value == static_cast<std::uint8_t>(MatchValue::None)) return false;
    const int row = 1 + Steps(x, y, 1, 0, value) + Steps(x, y, -1, 0, value);
    if (row >= MATCH_LENGTH) return true;
    return 1 + Steps(x, y, 0, 1, value) + Steps(x, y, 0, -1, value) >= MATCH_LENGTH;
}

// Gives 0 for a move off the board, with an empty cell or without a run. Before the first FindAll
// the size is 0 × 0, so every move counts as off the board.
int MoveFinder::Clears(const SwapMove& move) {
    if (!Contains(move.fromX, move.fromY) || !Contains(move.toX, move.toY)) return 0;
    const int a = Index(move.fromX, move.fromY);
    const int b = Index(move.toX, move.toY);
    auto& va = m_values[static_cast<std::size_t>(a)];
    auto& vb = m_values[static_cast<std::size_t>(b)];
    if (va == EMPTY || vb == EMPTY) return 0;
    const bool bombA = m_colorBombs[static_cast<std::size_t>(a)] != 0;
    const bool bombB = m_colorBombs[static_cast<std::size_t>(b)] != 0;
    if (bombA && bombB) return CountOfKind(EMPTY);
    // The 1 is the colour bomb itself: swapped with a kind that has 8 pieces on the board, it
    // gives 9.
    if (bombA) return 1 + CountOfKind(vb);
    if (bombB) return 1 + CountOfKind(va);
    std::swap(va, vb);
    const int clears = RunPieces(move.fromX, move.fromY) + RunPieces(move.toX, move.toY);
    std::swap(va, vb);
    return clears;
}

int MoveFinder::RunPieces(int x, int y) const {
    const std::uint8_t value = m_values[static_cast<std::size_t>(Index(x, y))];
    if (value == EMPTY || value == static_cast<std::uint8_t>(MatchValue::None)) return 0;
    const int row = 1 + Steps(x, y, 1, 0, value) + Steps(x, y, -1, 0, value);
    const int column = 1 + Steps(x, y, 0, 1, value) + Steps(x, y, 0, -1, value);
    // The shared cell is taken out of each run and added once at the end. A row of 4 crossing a
    // column of 3 gives 1 + 3 + 2 = 6; a row of 4 with a column of 2 gives 4, as the short column
    // is ignored.
    const int fromRow = row >= MATCH_LENGTH ? row - 1 : 0;
    const int fromColumn = column >= MATCH_LENGTH ? column - 1 : 0;
    return fromRow + fromColumn > 0 ? 1 + fromRow + fromColumn : 0;
}

// EMPTY counts every piece on the board.
int MoveFinder::CountOfKind(std::uint8_t value) const {
    int count = 0;
    for (const std::uint8_t v : m_values) {
        if (v != EMPTY && (value == EMPTY || v == value)) ++count;
    }
    return count;
}

// Counts equal neighbours in one direction, leaving out the starting cell. On a 9 × 9 board it
// stops after 7; where m_maxSteps is zero or less it returns 0.
int MoveFinder::Steps(int x, int y, int dx, int dy, std::uint8_t value) const {
    int steps = 0;
    while (steps < m_maxSteps) {
        const int cx = x + (steps + 1) * dx;
        const int cy = y + (steps + 1) * dy;
        if (!Contains(cx, cy) || m_values[static_cast<std::size_t>(Index(cx, cy))] != value) break;
        ++steps;
    }
    return steps;
}

}  // namespace orbita
