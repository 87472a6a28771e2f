/*
 * Passes one registry to the static Register of nine component types in turn; ReplayButton's, for
 * one, adds its type under a text name together with the fields and the action that can be reached
 * by name.
 */
#include "game/progress/ProgressComponents.h"

#include "game/progress/BackHandler.h"
#include "game/progress/LevelActual.h"
#include "game/progress/LevelManager.h"
#include "game/progress/LevelsMaps.h"
#include "game/progress/LoadLevel.h"
#include "game/progress/NavigationManager.h"
#include "game/progress/Political.h"
#include "game/progress/ReplayButton.h"
#include "game/progress/beging.h"

namespace orbita {

void RegisterProgressComponents(engine::ComponentRegistry& registry) {
    LoadLevel::Register(registry);
    beging::Register(registry);
    LevelActual::Register(registry);
    LevelManager::Register(registry);
    Political::Register(registry);
    ReplayButton::Register(registry);
    LevelsMaps::Register(registry);
    NavigationManager::Register(registry);
    BackHandler::Register(registry);
}

}  // namespace orbita
