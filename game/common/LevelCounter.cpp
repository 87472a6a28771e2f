#include "game/common/LevelCounter.h"

#include <array>

namespace orbita {

namespace {

// Indexed by numeric value.
constexpr std::array<std::string_view, 2> NAMES = {
    "Timer",
    "Moves",
};

}  // namespace

std::span<const std::string_view> EnumNames(LevelCounter) { return NAMES; }

}  // namespace orbita
