#pragma once
// Shows the level number kept under "LevelActualIndex", which it resets to 1 as it is created.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LevelActual : public engine::Component {
public:
    engine::Ref<engine::Text> numberLevelActual;

    void Awake() override;

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
