#pragma once
// Which level map belongs to the player's progress: "World1" while "LevelIndex" is at most 25,
// "World2" above. An index past the last map (every level won, or a value written by hand) opens
// the last map, so the play button always leads somewhere.

#include <string>

namespace engine {
class Component;
}

namespace orbita {

inline constexpr int LEVELS_PER_MAP = 25;

inline std::string MapSceneFor(int levelIndex) { return levelIndex <= LEVELS_PER_MAP ? "World1" : "World2"; }

// Loads the map of the player's progress: the play buttons and the level's way back.
void LoadProgressMap(const engine::Component& from);

}  // namespace orbita
