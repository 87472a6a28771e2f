#pragma once
// Bomb: a piece that blasts a row, a column or a 3 × 3 square when it is cleared; a colour bomb
// instead clears every piece of one kind when it is swapped.

#include "game/board/GamePiece.h"
#include "game/common/BombType.h"

namespace orbita {

class Bomb : public GamePiece {
public:
    BombType bombType = BombType::None;
};

}  // namespace orbita
