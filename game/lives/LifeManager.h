#pragma once
// The life actions for the scene's buttons: each asks the scene's lives store first, acts only
// on yes, and shows the outcome in "TEXT_DEBUG". The gift screen grants unlimited lives through
// it as a prize.
//
//   LifeManager::Instance()->getUnlimitedLives();

#include "engine/core/Ref.h"
#include "game/lives/LivesManager.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

struct LifeAction;

class LifeManager : public Singleton<LifeManager> {
public:
    void Start() override;

    void refillOneLive();
    void looseOneLife();
    void refillAllLives();
    void getUnlimitedLives();
    void getExtraLifeSlot();
    // Erases the whole settings store through the lives store; no text.
    void reset();

    static void Register(engine::ComponentRegistry& registry);

private:
    // The scene's store, while it lives; null before the scene start and in a scene without one.
    LivesManager* Store() const;
    void Act(const LifeAction& action);

    engine::Ref<LivesManager> lm;
};

}  // namespace orbita
