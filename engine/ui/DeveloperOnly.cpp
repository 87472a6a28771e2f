/*
 * Switches its object off on waking unless the engine is in developer mode; the mode is not
 * checked again later.
 */
#include "engine/ui/DeveloperOnly.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"

namespace engine {

void DeveloperOnly::Awake() {
    if (!GetEngine().DeveloperMode()) GetGameObject().SetActive(false);
}

void DeveloperOnly::Register(ComponentRegistry& registry) { registry.Add<DeveloperOnly>("DeveloperOnly"); }

}  // namespace engine
