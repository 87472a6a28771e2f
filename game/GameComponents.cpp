#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/progress/SaveManager.h"

namespace orbita {

void RegisterGameComponents(engine::ComponentRegistry& registry) { SaveManager::Register(registry); }

}  // namespace orbita
