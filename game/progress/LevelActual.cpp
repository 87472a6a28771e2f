/*
 * Fills a text once, as the component awakes, with the number SaveManager returns after the stored
 * index has been set.
 */
#include "game/progress/LevelActual.h"

#include <string>

#include "engine/data/ComponentRegistry.h"
#include "game/progress/Prefs.h"
#include "game/progress/SaveManager.h"

namespace orbita {

void LevelActual::Awake() {
    // Happens even when no text is assigned.
    Prefs::Set(Prefs::Of(*this), keys::LEVEL_ACTUAL_INDEX, 1);
    // Needs a SaveManager that already exists at this point.
    const int shown = SaveManager::Instance()->LoadLevelNextIndex();
    if (engine::Text* text = numberLevelActual.Get()) text->SetText(std::to_string(shown));
}

void LevelActual::Register(engine::ComponentRegistry& registry) {
    registry.Add<LevelActual>("LevelActual").Field("numberLevelActual", &LevelActual::numberLevelActual);
}

}  // namespace orbita
