#include "game/lives/LivesComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/lives/DemoCode1.h"
#include "game/lives/FreeGiftController.h"
#include "game/lives/FreeLifeController.h"
#include "game/lives/GiftScreen.h"
#include "game/lives/LifeController.h"
#include "game/lives/LifeManager.h"
#include "game/lives/LivesManager.h"
#include "game/lives/UIController.h"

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
        .Action("reset", &LivesManager::reset)
        .Action("ForfeitStake", &LivesManager::ForfeitStake);
    LifeManager::Register(registry);
    DemoCode1::Register(registry);
    // The timers are class-wide; the components only let a scene carry them.
    registry.Add<FreeGiftController>("FreeGiftController");
    registry.Add<FreeLifeController>("FreeLifeController");
    GiftScreen::Register(registry);
    UIController::Register(registry);
    LifeController::Register(registry);
}

}  // namespace orbita
