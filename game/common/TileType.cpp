#include "game/common/TileType.h"

#include <array>

namespace orbita {

namespace {

// Indexed by numeric value.
constexpr std::array<std::string_view, 3> NAMES = {
    "Normal",
    "Obstacle",
    "Breakable",
};

}  // namespace

std::span<const std::string_view> EnumNames(TileType) { return NAMES; }

}  // namespace orbita
