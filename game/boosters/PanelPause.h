#pragma once
// Holds the game's scaled time still while its panel shows: the countdown, the time bonus, the
// hint's wait, the board and the game loop wait behind a panel the player is busy with (the buy
// panel, the coin window, the exit confirmation), and go on where they were once it goes.
// Windows that pop open or slide in real time (PanelPop, a RectXformMover on real time) still
// move. Panels open at once hold together: time runs again when the last of them goes.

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
};

}  // namespace orbita
