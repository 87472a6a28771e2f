/*
 * Turns argument-free calls, which a scene can bind by name, into actions on the lives store. The
 * store is looked up anew on each call and no reference is kept, so a call made while there is no
 * store does nothing.
 */
#include "game/lives/DemoCode1.h"

#include "engine/data/ComponentRegistry.h"
#include "game/lives/LifeActions.h"

namespace orbita {

void DemoCode1::Act(const LifeAction& action) {
    if (LivesManager* lives = LivesManager::Instance()) LifeActions::Run(*lives, action);
}

// These five differ only in the LifeActions entry they hand to Act.
void DemoCode1::refillOneLive() { Act(LifeActions::REFILL_ONE); }
void DemoCode1::looseOneLife() { Act(LifeActions::LOOSE_ONE); }
void DemoCode1::refillAllLives() { Act(LifeActions::REFILL_ALL); }
void DemoCode1::getUnlimitedLives() { Act(LifeActions::UNLIMITED); }
void DemoCode1::getExtraLifeSlot() { Act(LifeActions::EXTRA_SLOT); }

// Goes straight to the store, without LifeActions::Run.
void DemoCode1::reset() {
    if (LivesManager* lives = LivesManager::Instance()) lives->reset();
}

void DemoCode1::Register(engine::ComponentRegistry& registry) {
    registry.Add<DemoCode1>("DemoCode1")
        .Action("refillOneLive", &DemoCode1::refillOneLive)
        .Action("looseOneLife", &DemoCode1::looseOneLife)
        .Action("refillAllLives", &DemoCode1::refillAllLives)
        .Action("getUnlimitedLives", &DemoCode1::getUnlimitedLives)
        .Action("getExtraLifeSlot", &DemoCode1::getExtraLifeSlot)
        .Action("reset", &DemoCode1::reset);
}

}  // namespace orbita
