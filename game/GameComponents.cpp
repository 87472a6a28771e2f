/*
 * Gathers the game's component registration in a single call that passes the same registry to each
 * subsystem. A subsystem's own function lists its classes, so a new class there needs no change
 * here, while a new subsystem needs its header and a call.
 */
#include "game/GameComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/audio/AudioComponents.h"
#include "game/board/BoardComponents.h"
#include "game/board/ParticleComponents.h"
#include "game/boosters/BoosterComponents.h"
#include "game/level/HudComponents.h"
#include "game/level/LevelComponents.h"
#include "game/lives/LivesComponents.h"
#include "game/progress/ProgressComponents.h"
#include "game/progress/SaveManager.h"
#include "game/services/ServicesComponents.h"

namespace orbita {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    // SaveManager is registered directly through its class, the others through a function for
    // their subsystem.
    SaveManager::Register(registry);
    RegisterProgressComponents(registry);
    RegisterAudioComponents(registry);
    RegisterLivesComponents(registry);
    RegisterHudComponents(registry);
    RegisterLevelComponents(registry);
    RegisterBoardComponents(registry);
    RegisterBoosterComponents(registry);
    RegisterParticleComponents(registry);
    RegisterServicesComponents(registry);
}

}  // namespace orbita
