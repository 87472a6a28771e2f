#pragma once
// What must hold of the board whenever nothing moves its grid: every open cell holds one live
// piece that records that cell, no piece stands in two cells, obstacles hold none, no piece
// hangs on the board outside the grid, the board's kept kinds agree with its grid, and the cascade flags are back (not
// refilling, input on). The cascade checks this where it ends (debug builds); the runner's bot checks it in every build
// each time the board comes to rest.
//
//   if (auto broken = CheckBoardInvariants(board)) log.Warning(*broken + "\n" + DescribeBoard(board));
//
// During a swap's glides, a cascade's passes or a shuffle's glides the grid is legitimately
// half-done, so the check is for the moments between them, not for any frame.

#include <optional>
#include <string>

namespace orbita {

class Board;

// Not refilling, no swap turn running and player input on: a swap may start.
bool IsBoardStill(const Board& board);
// A cell as the messages write it: "(x,y)".
std::string CellText(int x, int y);

// Empty when every invariant holds; otherwise the broken ones, cell by cell (at most a handful,
// then how many more).
std::optional<std::string> CheckBoardInvariants(const Board& board);

// The grid as text, top row first: a piece is the first letter of its kind, '#' an obstacle,
// '.' an empty cell, '?' a cell without a tile.
std::string DescribeBoard(const Board& board);

// For the cascade, where it hands the board back: debug builds check and write a warning
// "BOARD: invariant broken: ..." with the picture; release builds do nothing. While another
// cascade still holds the board (isRefilling) it leaves the check to that one's end.
void CheckBoardInvariantsInDebug(const Board& board);

}  // namespace orbita
