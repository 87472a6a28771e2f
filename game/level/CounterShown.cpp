#include "game/level/CounterShown.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"

namespace orbita {

void CounterShown::Start() { HideOnOtherLevels(); }

void CounterShown::OnEnable() {
    // While a scene loads the goal may not be awake yet; Start decides then.
    if (!GetEngine().IsWakeDeferred()) HideOnOtherLevels();
}

void CounterShown::HideOnOtherLevels() {
    if (!GameManager::HasInstance()) return;
    const LevelGoal* goal = GameManager::Instance()->LevelGoal();
    if (goal && goal->levelCounter != levelCounter) GetGameObject().SetActive(false);
}

void CounterShown::Register(engine::ComponentRegistry& registry) {
    registry.Add<CounterShown>("CounterShown").Field("levelCounter", &CounterShown::levelCounter);
}

}  // namespace orbita
