#include "game/lives/LifeController.h"

#include "engine/data/ComponentRegistry.h"
#include "game/level/ScoreManager.h"
#include "game/lives/FreeLifeController.h"

namespace orbita {

void LifeController::TimerInitialization(int hrs, int mins, int secs) {
    FreeLifeController::initialization(hrs, mins, secs);
}
bool LifeController::TimerAvailable() { return FreeLifeController::checkFreeGiftsStatus(); }
GiftTimer::TimeSpan LifeController::TimerRemaining() { return FreeLifeController::remainigTimeForFreeGift(); }
std::int64_t LifeController::TimerIntervalSeconds() { return FreeLifeController::TotalTimeInSeconds(); }
bool LifeController::TimerCollect() { return FreeLifeController::handleFreeGiftCollected(); }

void LifeController::updateNumberOfLife() {
    if (ScoreManager* score = ScoreManager::Instance()) score->UpdateScoreHearthText(0);
}

void LifeController::Register(engine::ComponentRegistry& registry) {
    registry.Add<LifeController>("LifeController")
        .Base(registry.Get("GiftScreen"))
        .Action("updateTimeRemainingUITextLife", &LifeController::updateTimeRemainingUITextLife)
        .Action("updateNumberOfLife", &LifeController::updateNumberOfLife);
}

}  // namespace orbita
