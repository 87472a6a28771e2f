#pragma once
// Registers the level's HUD pieces: the UI manager, the message window, the fader, the mover.

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterHudComponents(engine::ComponentRegistry& registry);
}
