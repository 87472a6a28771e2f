#pragma once
// How a level is counted: against a clock or against a number of moves.

#include <span>
#include <string_view>

#include "game/common/EnumNames.h"

namespace orbita {

enum class LevelCounter : int {
    Timer = 0,
    Moves = 1,
};

std::span<const std::string_view> EnumNames(LevelCounter);

}  // namespace orbita
