#include "game/level/Timer.h"

#include <string>

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/audio/SoundManager.h"
#include "game/level/ScreenFader.h"

namespace orbita {

namespace {
// Shares of the interval: the tint takes 0.3 of it each way, the waits 0.5 each.
constexpr float TINT_SHARE = 0.3f;
constexpr float HOLD_SHARE = 0.5f;
}  // namespace

void Timer::InitTimer(int maxTime) {
    m_maxTime = maxTime;
    m_shown = maxTime;
    // The engine's radial fill runs clockwise from the top, the one origin the clock needs.
    if (clockImage) clockImage->fillMethod = engine::ImageFill::Radial360;
    if (timeLeftText) timeLeftText->SetText(std::to_string(maxTime));
}

void Timer::UpdateTimer(int currentTime) {
    if (paused) return;
    m_shown = currentTime;
    if (engine::Image* clock = clockImage.Get()) {
        clock->fillAmount = m_maxTime > 0 ? static_cast<float>(currentTime) / static_cast<float>(m_maxTime) : 0.0f;
        m_flashing = currentTime <= flashTimeLimit;
        if (m_flashing) {
            m_flashRoutine = StartRoutine(FlashRoutine(clockImage, flashColor, flashInterval), "FlashRoutine");
            Beep();
        }
    }
    if (timeLeftText) timeLeftText->SetText(std::to_string(currentTime));
}

void Timer::Beep() {
    SoundManager* sound = SoundManager::Instance();
    if (sound && flashBeep) sound->PlayClipAtPoint(flashBeep, {0, 0, 0}, sound->fxVolume, false, true);
}

engine::Routine Timer::FlashRoutine(engine::Ref<engine::Image> image, engine::Color targetColor, float interval) {
    if (!image) co_return;
    const engine::Color own = image->color;
    image->CrossFadeColor(targetColor, interval * TINT_SHARE, false);
    co_await engine::WaitForSeconds{interval * HOLD_SHARE};
    // The image may have gone with its scene object during the wait.
    if (image) image->CrossFadeColor(own, interval * TINT_SHARE, false);
    co_await engine::WaitForSeconds{interval * HOLD_SHARE};
}

void Timer::FadeOff() {
    // Only the last flash is known; one started earlier and still running goes on.
    if (m_flashRoutine) StopRoutine(m_flashRoutine);
    for (ScreenFader* fader : GetGameObject().GetComponentsInChildren<ScreenFader>()) fader->FadeOff();
}

void Timer::Register(engine::ComponentRegistry& registry) {
    registry.Add<Timer>("Timer")
        .Field("timeLeftText", &Timer::timeLeftText)
        .Field("clockImage", &Timer::clockImage)
        .Field("paused", &Timer::paused)
        .Field("flashTimeLimit", &Timer::flashTimeLimit)
        .Field("flashBeep", &Timer::flashBeep)
        .Field("flashInterval", &Timer::flashInterval)
        .Field("flashColor", &Timer::flashColor)
        .Action("InitTimer", &Timer::InitTimer)
        .Action("UpdateTimer", &Timer::UpdateTimer)
        .Action("FadeOff", &Timer::FadeOff);
}

}  // namespace orbita
