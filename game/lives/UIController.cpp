/*
 * Fills in the hooks GiftScreen leaves to its subclasses: a granted prize goes to the scene's life
 * manager, while the gem amount goes only to a text.
 */
#include "game/lives/UIController.h"

#include "engine/data/ComponentRegistry.h"
#include "game/lives/FreeGiftController.h"
#include "game/lives/LifeManager.h"

namespace orbita {

GiftTimer& UIController::Timer() { return FreeGiftController::Timer(); }

// The amount plays no part here: 5 and 50 lead to the same call.
void UIController::GrantPrize(int) { RandomFreeGift(); }

void UIController::ShowPrize(int numberOfGems) {
    if (newGemsText) newGemsText->SetText("+" + std::to_string(numberOfGems));
}

void UIController::RandomFreeGift() {
    // The life actions refuse while a window is open, so a prize never lengthens one.
    if (LifeManager* life = LifeManager::Instance()) life->getUnlimitedLives();
}

void UIController::Register(engine::ComponentRegistry& registry) {
    // Looks up GiftScreen, so that type has to be registered first.
    registry.Add<UIController>("UIController")
        .Base(registry.Get("GiftScreen"))
        .Action("updateTimeRemainingUIText", &UIController::updateTimeRemainingUIText)
        .Action("RandomFreeGift", &UIController::RandomFreeGift);
}

}  // namespace orbita
