#pragma once
// Registers the scene-flow and level-map components.

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterProgressComponents(engine::ComponentRegistry& registry);
}  // namespace orbita
