#pragma once
// Which level map belongs to the player's progress: "World1" while "LevelIndex" is at most 25,
// "World2" from 26 to 50, none above (the player stays where they are).

#include <optional>
#include <string>

namespace orbita {

inline constexpr int LEVELS_PER_MAP = 25;
inline constexpr int MAP_COUNT = 2;

inline std::optional<std::string> MapSceneFor(int levelIndex) {
    if (levelIndex <= LEVELS_PER_MAP) return "World1";
    if (levelIndex <= LEVELS_PER_MAP * MAP_COUNT) return "World2";
    return std::nullopt;
}

}  // namespace orbita
