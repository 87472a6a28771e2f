#pragma once
// The names of TextAlign values in scene data ("Left", "Center", "Right"), found by the field
// codec through argument-dependent lookup.

#include <array>
#include <span>
#include <string_view>

#include "engine/core/DrawList.h"

namespace engine {

inline std::span<const std::string_view> EnumNames(TextAlign) {
    static constexpr std::array<std::string_view, 3> NAMES{"Left", "Center", "Right"};
    return NAMES;
}

}  // namespace engine
