#include "game/services/ServicesComponents.h"

#include "game/services/GooglePlayGamesManager.h"

namespace orbita {

void RegisterServicesComponents(engine::ComponentRegistry& registry) { GooglePlayGamesManager::Register(registry); }

}  // namespace orbita
