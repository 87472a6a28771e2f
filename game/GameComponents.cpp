#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/progress/SaveManager.h"
#include "game/level/HudComponents.h"
#include "game/lives/LivesComponents.h"

namespace orbita {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    SaveManager::Register(registry);
    RegisterLivesComponents(registry);
    RegisterHudComponents(registry);
}

}  // namespace orbita
