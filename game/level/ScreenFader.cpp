#include "game/level/ScreenFader.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace orbita {

void ScreenFader::Start() {
    m_graphic = GetGameObject().GetComponent<engine::Graphic>();
    // A level opens with the fader solid behind its goal window.
    if (m_graphic && catchesPresses) m_graphic->raycastTarget = m_graphic->TintedColor().a > clearAlpha;
}

// A fade still waiting is not cancelled by a new one: each sits out its own delay and then starts
// its cross-fade.
void ScreenFader::FadeOn() { StartRoutine(FadeRoutine(solidAlpha), "FadeRoutine"); }

void ScreenFader::FadeOff() { StartRoutine(FadeRoutine(clearAlpha), "FadeRoutine"); }

engine::Routine ScreenFader::FadeRoutine(float alpha) {
    co_await engine::WaitForSeconds{delay};
    if (m_graphic && catchesPresses) m_graphic->raycastTarget = alpha > clearAlpha;
    // The cross-fade runs on by itself; a later fade takes over from the opacity reached.
    if (m_graphic) m_graphic->CrossFadeAlpha(alpha, timeToFade, true);
}

void ScreenFader::Register(engine::ComponentRegistry& registry) {
    registry.Add<ScreenFader>("ScreenFader")
        .Field("solidAlpha", &ScreenFader::solidAlpha)
        .Field("clearAlpha", &ScreenFader::clearAlpha)
        .Field("delay", &ScreenFader::delay)
        .Field("timeToFade", &ScreenFader::timeToFade)
        .Field("catchesPresses", &ScreenFader::catchesPresses)
        .Action("FadeOn", &ScreenFader::FadeOn)
        .Action("FadeOff", &ScreenFader::FadeOff);
}

}  // namespace orbita
