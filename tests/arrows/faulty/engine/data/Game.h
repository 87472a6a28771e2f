#pragma once
// Points out of the engine.
#include "game/board/Board.h"
