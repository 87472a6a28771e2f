#pragma once
// Registers the components of the boosters and the shop with their scene names and actions.

namespace engine {
class ComponentRegistry;
}

namespace orbita {

void RegisterBoosterComponents(engine::ComponentRegistry& registry);

}  // namespace orbita
