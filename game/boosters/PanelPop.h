#pragma once
// Makes a panel pop open as a phone game's windows do: each time its object comes on it grows from
// `startScale` past full size and settles, in real time, so a paused game still animates.

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class PanelPop : public engine::Component {
public:
    float startScale = 0.8f;
    float timeToPop = 0.2f;

    void OnEnable() override;
    engine::Routine PopRoutine();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
