#pragma once
// The life actions again, for scenes that keep no reference: each call reaches the lives store
// through its accessor, and shows the outcome in "TEXT_DEBUG" like LifeManager.

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

struct LifeAction;

class DemoCode1 : public engine::Component {
public:
    void refillOneLive();
    void looseOneLife();
    void refillAllLives();
    void getUnlimitedLives();
    void getExtraLifeSlot();
    void reset();

    static void Register(engine::ComponentRegistry& registry);

private:
    static void Act(const LifeAction& action);
};

}  // namespace orbita
