/*
 * Passes the registry on to SoundManager, the one class registered here.
 */
#include "game/audio/AudioComponents.h"

#include "game/audio/SoundManager.h"

namespace orbita {

void RegisterAudioComponents(engine::ComponentRegistry& registry) { SoundManager::Register(registry); }

}  // namespace orbita
