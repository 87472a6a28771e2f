#pragma once
// Collectible: a piece the collection goals count. It only enters in the top row, is collected
// on reaching the bottom row, and may be proof against bomb blasts.

#include "game/board/GamePiece.h"

namespace orbita {

class Collectible : public GamePiece {
public:
    // When false, blasts pass over it.
    bool clearedByBomb = false;
    // When true, it is collected on reaching row 0.
    bool clearedAtBottom = true;
};

}  // namespace orbita
