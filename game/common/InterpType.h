#pragma once
// The curve of a piece's glide. The odd spellings are the names scene data uses.

#include <span>
#include <string_view>

#include "game/common/EnumNames.h"

namespace orbita {

enum class InterpType : int {
    Linear = 0,
    EaseOut = 1,
    EaseIn = 2,
    EmoothStep = 3,
    EmootherStep = 4,
};

std::span<const std::string_view> EnumNames(InterpType);

}  // namespace orbita
