#pragma once
// Registers every component class of the game under its type name.

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterGameComponents(engine::ComponentRegistry& registry);
}
