// Board: the clear, collapse and refill cascade. It arrives with the swap turn; until then a
// cascade asked for (by the shuffle) has nothing to resolve.

#include "game/board/Board.h"

namespace orbita {

engine::Routine Board::ClearAndRefillBoardRoutine(PieceList gamePieces) {
    static_cast<void>(gamePieces);
    co_return;
}

}  // namespace orbita
