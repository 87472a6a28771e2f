#pragma once
// BoardShuffler: takes the normal pieces (no bomb, no collectible) off the grid, shuffles
// them, and glides every piece to the cell the board has put it in.

#include "engine/core/Component.h"
#include "game/board/GridSnapshot.h"
#include "game/board/PieceList.h"

namespace orbita {

class BoardShuffler : public engine::Component {
public:
    // Every normal piece, x outer and y inner; its cell is emptied.
    PieceList RemoveNormalPieces(PieceGrid& allPieces) const;
    // In place, with the engine's random source; fewer than two pieces stay as they are.
    void ShuffleList(PieceList& piecesToShuffle) const;
    void MovePieces(const PieceGrid& allPieces, float swapTime) const;

    static bool IsNormal(const GamePiece& piece);
};

}  // namespace orbita
