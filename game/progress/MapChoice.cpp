/*
 * Reads the stored level index at each call, so the choice follows the current progress.
 */
#include "game/progress/MapChoice.h"

#include "engine/runtime/Engine.h"
#include "game/progress/Prefs.h"

namespace orbita {

void LoadProgressMap(const engine::Component& from) {
    from.GetEngine().LoadScene(MapSceneFor(Prefs::Get(Prefs::Of(from), keys::LEVEL_INDEX)));
}

}  // namespace orbita
