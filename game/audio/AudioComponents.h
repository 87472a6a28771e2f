#pragma once
// Registers the audio subsystem's components (the sound manager).

namespace engine {
class ComponentRegistry;
}

namespace orbita {
void RegisterAudioComponents(engine::ComponentRegistry& registry);
}  // namespace orbita
