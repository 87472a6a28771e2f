#pragma once
// The engine with every component of the game's scenes registered: what the window, the
// runner and a replay's playback all start from.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/runtime/Engine.h"

namespace orbita::replay {

std::unique_ptr<engine::Engine> MakeGameEngine(const engine::EngineConfig& config);
// Where the game's data is: $ORBITA_ASSETS when set, else the tree it was built from.
std::filesystem::path DefaultAssetsDir();
// The game's version, as `orbita --version` prints it.
std::string GameVersion();

}  // namespace orbita::replay
