#pragma once
// Registers the components of level play with their scene names, fields and actions.

namespace engine {
class ComponentRegistry;
}

namespace orbita {

void RegisterLevelComponents(engine::ComponentRegistry& registry);

}  // namespace orbita
