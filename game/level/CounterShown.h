#pragma once
// Keeps a HUD part only on levels counted one way: the add-time booster on levels counted in
// seconds, the five-more-moves offer on levels counted in moves. The level's goal decides at run
// time, so a level scene needs no word about it.
//
//   {"type":"CounterShown","levelCounter":"Timer"}

#include "engine/core/Component.h"
#include "game/common/LevelCounter.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class CounterShown : public engine::Component {
public:
    LevelCounter levelCounter = LevelCounter::Timer;

    void Start() override;
    // A part switched on later (the offer under the lose window) is checked at once, so it never
    // shows for a frame on the wrong level.
    void OnEnable() override;

    static void Register(engine::ComponentRegistry& registry);

private:
    void HideOnOtherLevels();
};

}  // namespace orbita
