#include "engine/core/SceneLink.h"

#include "engine/core/Engine.h"

namespace engine {

void SceneLink::Load() {
    if (!sceneName.empty()) GetEngine().LoadScene(sceneName);
}

}  // namespace engine
