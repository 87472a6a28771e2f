#pragma once
// The full-screen fader behind the message window: fades its graphic's opacity on and off in
// real time, after a delay of game time. With `catchesPresses` it takes the presses while it is
// solid or fading on (from the scene's start when it starts solid, and from a fade on to the
// next fade off), so nothing under the message window reacts; what must stay reachable (the
// level's "‹") is drawn above it.

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class ScreenFader : public engine::Component {
public:
    float solidAlpha = 1;
    float clearAlpha = 0;
    float delay = 0;
    float timeToFade = 1;
    bool catchesPresses = false;

    void Start() override;
    void FadeOn();
    void FadeOff();
    engine::Routine FadeRoutine(float alpha);

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::Ref<engine::Graphic> m_graphic;
};

}  // namespace orbita
