#include "game/common/BombType.h"

#include <array>

namespace orbita {

namespace {

// Indexed by numeric value.
constexpr std::array<std::string_view, 5> NAMES = {
    "None", "Column", "Row", "Adjacent", "Color",
};

}  // namespace

std::span<const std::string_view> EnumNames(BombType) { return NAMES; }

}  // namespace orbita
