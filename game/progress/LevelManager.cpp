/*
 * Registers a type without fields or actions, so scene data can name it.
 */
#include "game/progress/LevelManager.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void LevelManager::Register(engine::ComponentRegistry& registry) { registry.Add<LevelManager>("LevelManager"); }

}  // namespace orbita
