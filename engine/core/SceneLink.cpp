/*
 * Passes sceneName to the core's LoadScene; an empty name does nothing.
 */
#include "engine/core/SceneLink.h"

#include "engine/core/EngineCore.h"

namespace engine {

void SceneLink::Load() {
    if (!sceneName.empty()) GetCore().LoadScene(sceneName);
}

}  // namespace engine
