#pragma once
// What a board cell is: open, blocked, or blocked until broken.

#include <span>
#include <string_view>

#include "game/common/EnumNames.h"

namespace orbita {

enum class TileType : int {
    Normal = 0,
    Obstacle = 1,
    Breakable = 2,
};

std::span<const std::string_view> EnumNames(TileType);

}  // namespace orbita
