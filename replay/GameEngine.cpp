#include "replay/GameEngine.h"

#include <cstdlib>

#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"

namespace orbita::replay {

std::unique_ptr<engine::Engine> MakeGameEngine(const engine::EngineConfig& config) {
    auto engine = std::make_unique<engine::Engine>(config);
    engine::RegisterUiComponents(engine->Registry());
    RegisterGameComponents(engine->Registry());
    return engine;
}

std::filesystem::path DefaultAssetsDir() {
    // An installed game may keep its data elsewhere than the source tree it was built from.
    if (const char* dir = std::getenv("ORBITA_ASSETS"); dir && *dir) return dir;
    return ORBITA_ASSETS_DIR;
}

std::string GameVersion() { return ORBITA_GAME_VERSION; }

}  // namespace orbita::replay
