#pragma once
// Registers the components of the lives subsystem with their scene names and actions.

namespace engine {
class ComponentRegistry;
}

namespace orbita {

void RegisterLivesComponents(engine::ComponentRegistry& registry);

}  // namespace orbita
