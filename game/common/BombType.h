#pragma once
// The special effect a bomb piece has when it clears.

#include <span>
#include <string_view>

#include "game/common/EnumNames.h"

namespace orbita {

enum class BombType : int {
    None = 0,
    Column = 1,
    Row = 2,
    Adjacent = 3,
    Color = 4,
};

std::span<const std::string_view> EnumNames(BombType);

}  // namespace orbita
