#include "game/common/InterpType.h"

#include <array>

namespace orbita {

namespace {

// Indexed by numeric value.
constexpr std::array<std::string_view, 5> NAMES = {
    "Linear", "EaseOut", "EaseIn", "EmoothStep", "EmootherStep",
};

}  // namespace

std::span<const std::string_view> EnumNames(InterpType) { return NAMES; }

}  // namespace orbita
