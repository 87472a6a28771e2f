#pragma once
// A way out of a level that is never free: before play begins (the goal window) and once the
// result shows it loads `sceneName`, or the map of the player's progress when that is empty;
// while the level is in play it opens the exit confirmation instead, where leaving costs a life.
//
//   {"type": "LevelExit"}                        // the HUD's "‹"
//   {"type": "LevelExit", "sceneName": "Shop"}   // the coin window's way to the shop

#include <string>

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LevelExit : public engine::Component {
public:
    std::string sceneName;

    void Leave();
    // The confirmation alone, and only while the level is in play: for when the player looks
    // away (the app hidden), which must never load a scene.
    void ConfirmIfInPlay();

    static void Register(engine::ComponentRegistry& registry);

private:
    static bool LevelInPlay();
    void Confirm();
    void Load();
};

}  // namespace orbita
