#pragma once
// Holds the game's scaled time still while its panel shows: the countdown, the board and the
// game loop wait behind a panel the player is busy with, and go on where they were once it goes.
// Windows that pop open in real time (PanelPop) still animate.

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class PanelPause : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    // A scene left with the panel open must not leave the next one paused.
    void OnDestroy() override;

    static void Register(engine::ComponentRegistry& registry);

private:
    void Release();

    bool m_holding = false;
    float m_heldScale = 1;
};

}  // namespace orbita
