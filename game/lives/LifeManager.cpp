/*
 * Turns the scene's button presses into calls on the scene's lives store. Start finds the store by
 * object name and keeps a reference; each life action then hands its table entry to Act, which
 * runs it only while Store() still yields a store. Before Start, or in a scene without a store, a
 * press does nothing.
 */
#include "game/lives/LifeManager.h"

#include "engine/data/ComponentRegistry.h"
#include "game/level/RectXformMover.h"
#include "game/level/UIManager.h"
#include "game/lives/LifeActions.h"

namespace orbita {

namespace {
constexpr std::string_view LIVES_MANAGER_OBJECT = "LivesManager";
}

void LifeManager::Start() {
    if (IsDuplicate()) return;
    engine::GameObject* holder = GetEngine().Find(LIVES_MANAGER_OBJECT);
    if (LivesManager* lives = holder ? holder->GetComponent<LivesManager>() : nullptr) {
        lm = lives;
        return;
    }
    // The window slides on only if the UI manager, its message window and the mover are all there;
    // the error is logged either way.
    UIManager* ui = UIManager::Instance();
    if (ui && ui->messageWindow) {
        if (auto* mover = ui->messageWindow->GetGameObject().GetComponent<RectXformMover>()) mover->MoveOn();
    }
    GetEngine().GetLog().Line("ERROR: LivesManager prefab not found!");
}

LivesManager* LifeManager::Store() const {
    LivesManager* lives = lm.Get();
    // The object's destroyed flag is checked besides the reference, so a press after the store's
    // object is gone is ignored.
    return lives && !lives->GetGameObject().IsDestroyed() ? lives : nullptr;
}

void LifeManager::Act(const LifeAction& action) {
    if (LivesManager* lives = Store()) LifeActions::Run(*lives, action);
}

void LifeManager::refillOneLive() { Act(LifeActions::REFILL_ONE); }
void LifeManager::looseOneLife() { Act(LifeActions::LOOSE_ONE); }
void LifeManager::refillAllLives() { Act(LifeActions::REFILL_ALL); }
void LifeManager::getUnlimitedLives() { Act(LifeActions::UNLIMITED); }
void LifeManager::getExtraLifeSlot() { Act(LifeActions::EXTRA_SLOT); }

void LifeManager::reset() {
    if (LivesManager* lives = Store()) lives->reset();
}

void LifeManager::Register(engine::ComponentRegistry& registry) {
    // Scenes refer to these actions by the quoted names, so a renamed method must keep its string.
    registry.Add<LifeManager>("LifeManager")
        .Action("refillOneLive", &LifeManager::refillOneLive)
        .Action("looseOneLife", &LifeManager::looseOneLife)
        .Action("refillAllLives", &LifeManager::refillAllLives)
        .Action("getUnlimitedLives", &LifeManager::getUnlimitedLives)
        .Action("getExtraLifeSlot", &LifeManager::getExtraLifeSlot)
        .Action("reset", &LifeManager::reset);
}

}  // namespace orbita
