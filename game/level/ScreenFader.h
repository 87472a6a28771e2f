#pragma once
// The full-screen fader behind the message window: fades its graphic's opacity on and off in
// real time, after a delay of game time.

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

    void Start() override;
    void FadeOn();
    void FadeOff();
    engine::Routine FadeRoutine(float alpha);

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::Ref<engine::Graphic> m_graphic;
};

}  // namespace orbita
