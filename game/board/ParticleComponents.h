#pragma once
// Registers the board's effect components: ParticleManager and ParticlePlayer.

namespace engine {
class ComponentRegistry;
}

namespace orbita {

void RegisterParticleComponents(engine::ComponentRegistry& registry);

}  // namespace orbita
