#pragma once
// MoveFinder: every swap the swap turn would take on the board as it stands: two orthogonal
// neighbours, both holding a piece, that leave a run of three or more through either cell once
// exchanged, or of which one is a colour bomb. The runner's bot draws its moves from here, and
// the hint shows the first of them.
//
//   MoveFinder finder;
//   for (const SwapMove& m : finder.FindAll(board.AllGamePieces())) ...
//
// A drag from a to b and one from b to a are two moves, since a long match leaves its bomb at
// the cell the drag began on. Runs are judged as FindMatchesAt judges them (kinds only, None
// never matches, at most max(width, height) - 2 steps each way), on kinds and colour-bomb flags
// copied once into flat arrays: once the arrays have grown to the board a search allocates
// nothing.

#include <cstdint>
#include <vector>

#include "game/board/GridSnapshot.h"

namespace orbita {

struct SwapMove {
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    friend bool operator==(const SwapMove&, const SwapMove&) = default;
};

class MoveFinder {
public:
    // Cells x outer, y inner; from each cell its right, then its upper neighbour, each pair as
    // the drag from the lower-left cell and then back. Valid until the next call.
    const std::vector<SwapMove>& FindAll(const PieceGrid& grid);
    // How many pieces the swap's own matches clear, on the board of the last FindAll: the runs
    // through both cells once exchanged, or for a colour bomb every piece of the other's kind
    // (every piece when both are colour bombs). Bombs set off and chains are not foreseen.
    int Clears(const SwapMove& move);

private:
    static constexpr std::uint8_t EMPTY = 255;

    void Take(const PieceGrid& grid);
    bool AcceptsCells(int a, int b);
    bool RunThrough(int x, int y) const;
    int Steps(int x, int y, int dx, int dy, std::uint8_t value) const;
    // The pieces of the runs of three or more through (x, y), the cell itself once.
    int RunPieces(int x, int y) const;
    int CountOfKind(std::uint8_t value) const;
    int Index(int x, int y) const { return x * m_height + y; }
    bool Contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

    int m_width = 0;
    int m_height = 0;
    int m_maxSteps = 0;
    std::vector<std::uint8_t> m_values;
    std::vector<std::uint8_t> m_colorBombs;
    std::vector<SwapMove> m_moves;
};

}  // namespace orbita
