#pragma once
// The starting screen's component: its play button leads to the level map of the player's
// progress, as the menus' map button does.

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class beging : public engine::Component {
public:
    engine::Ref<engine::GameObject> activeLoading;
    // Scene configuration only; the button calls Map itself.
    engine::Ref<engine::Button> play;

    void Map();
    void Loading();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
