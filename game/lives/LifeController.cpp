/*
 * Binds the gift screen to the timer that FreeLifeController shares, and passes the heart prize to
 * the score manager, if there is one.
 */
#include "game/lives/LifeController.h"

#include "engine/data/ComponentRegistry.h"
#include "game/level/ScoreManager.h"
#include "game/lives/FreeLifeController.h"

namespace orbita {

GiftTimer& LifeController::Timer() { return FreeLifeController::Timer(); }

void LifeController::updateNumberOfLife() {
    if (ScoreManager* score = ScoreManager::Instance()) score->UpdateScoreHearthText(0);
}

void LifeController::Register(engine::ComponentRegistry& registry) {
    // GiftScreen has to be registered before this runs, because its entry is looked up here as the
    // base.
    registry.Add<LifeController>("LifeController")
        .Base(registry.Get("GiftScreen"))
        .Action("updateTimeRemainingUITextLife", &LifeController::updateTimeRemainingUITextLife)
        .Action("updateNumberOfLife", &LifeController::updateNumberOfLife);
}

}  // namespace orbita
