#pragma once
// Registers the engine's own world components (camera, sprite renderer, collider).

namespace engine {
class ComponentRegistry;
void RegisterCoreComponents(ComponentRegistry& registry);
}  // namespace engine
