#pragma once
// Registers the game-services subsystem's components (the game-services manager).

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterServicesComponents(engine::ComponentRegistry& registry);
}  // namespace orbita
