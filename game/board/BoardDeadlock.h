#pragma once
// BoardDeadlock: tells whether any swap is left. It looks at every run of `listLength` cells in
// a row or a column: a run holds a move when all its pieces are of one kind, or when all but
// one are and that odd piece has a neighbour of the kind that could be swapped in.
//
//   if (deadlock->IsDeadlocked(board->AllGamePieces(), 3)) ...   // shuffle

#include <vector>

#include "engine/core/Component.h"
#include "game/board/GridSnapshot.h"
#include "game/board/PieceList.h"

namespace orbita {

class BoardDeadlock : public engine::Component {
public:
    // Every cell is tested, x outer and y inner, rows then columns; no early exit.
    bool IsDeadlocked(const PieceGrid& allPieces, int listLength = 3);

    // The rules one run at a time, as lists; IsDeadlocked gives the same answers from a
    // snapshot of the grid.
    bool HasMoveAt(const PieceGrid& allPieces, int x, int y, int listLength = 3, bool checkRow = true) const;
    // The present pieces of the run rightward (checkRow) or upward from (x, y).
    PieceList GetRowOrColumnList(const PieceGrid& allPieces, int x, int y, int listLength = 3,
                                 bool checkRow = true) const;
    // The last group by kind, in order of first appearance, with at least `minForMatch` pieces
    // and a kind other than None.
    PieceList GetMinimumMatches(const PieceList& gamePieces, int minForMatch = 2) const;
    // Left, right, up, down; each present piece once.
    PieceList GetNeighbors(const PieceGrid& allPieces, int x, int y) const;

private:
    bool HasMoveInSnapshot(int x, int y, int listLength, bool checkRow);
    bool HasMoveOfThree(int x, int y, bool checkRow) const;

    GridSnapshot m_snapshot;
    // What the walk reads: the board's kept cells, or m_snapshot of another grid.
    const GridSnapshot* m_cells = &m_snapshot;
    std::vector<int> m_window;
};

}  // namespace orbita
