/*
 * Binds names to the members of the two effect components, so that the registry can reach their
 * fields and the Play action by name.
 */
#include "game/board/ParticleComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/board/ParticleManager.h"
#include "game/board/ParticlePlayer.h"

namespace orbita {

void RegisterParticleComponents(engine::ComponentRegistry& registry) {
    registry.Add<ParticleManager>("ParticleManager")
        .Field("clearFXTemplate", &ParticleManager::clearFXTemplate)
        .Field("breakFXTemplate", &ParticleManager::breakFXTemplate)
        .Field("doubleBreakFXTemplate", &ParticleManager::doubleBreakFXTemplate)
        .Field("bombFXTemplate", &ParticleManager::bombFXTemplate);
    // Start rebuilds allParticles from the object's own tree, so a list set through this field
    // serves only a Play that comes before Start.
    registry.Add<ParticlePlayer>("ParticlePlayer")
        .Field("allParticles", &ParticlePlayer::allParticles)
        .Field("lifetime", &ParticlePlayer::lifetime)
        .Field("destroyImmediately", &ParticlePlayer::destroyImmediately)
        .Action("Play", &ParticlePlayer::Play);
}

}  // namespace orbita
