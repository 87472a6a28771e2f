#include "game/lives/LivesComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/lives/LivesManager.h"

namespace orbita {

void RegisterLivesComponents(engine::ComponentRegistry& registry) {
    // No configuration fields: the store keeps its state in the settings store and finds its two
    // texts by name. Only actions without a result can be wired to buttons.
    registry.Add<LivesManager>("LivesManager")
        .Action("looseOneLife", &LivesManager::looseOneLife)
        .Action("refillOneLife", &LivesManager::refillOneLife)
        .Action("refillAllLives", &LivesManager::refillAllLives)
        .Action("refillXLives", &LivesManager::refillXLives)
        .Action("getUnlimitedLives", &LivesManager::getUnlimitedLives)
        .Action("getExtraLifeSlot", &LivesManager::getExtraLifeSlot)
        .Action("reset", &LivesManager::reset);
}

}  // namespace orbita
