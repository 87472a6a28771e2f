#pragma once
// The countdown of a timed level in the HUD: a clock that empties radially from the top and the
// seconds left beside it. With `flashTimeLimit` seconds left or fewer every update flashes the
// clock in `flashColor` and beeps. The level goal drives it; the game loop pauses it for good
// when the play ends.
//
//   timer->InitTimer(60);     // the goal's scene start
//   timer->UpdateTimer(10);   // a tick: flashes and beeps
//
// Choices of our own:
// - A flash tints what the clock draws, not its colour, so flashes that overlap (a bonus in the
//   middle of one) always end on the clock's own colour.
// - A level of 0 seconds or fewer shows an empty clock instead of dividing by its length.

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class Timer : public engine::Component {
public:
    engine::Ref<engine::Text> timeLeftText;
    engine::Ref<engine::Image> clockImage;
    bool paused = false;
    int flashTimeLimit = 10;
    engine::ClipRef flashBeep;
    // Seconds one flash lasts: a third towards the colour, then back.
    float flashInterval = 1;
    engine::Color flashColor{1, 0, 0, 1};

    void InitTimer(int maxTime);
    void UpdateTimer(int currentTime);
    engine::Routine FlashRoutine(engine::Ref<engine::Image> image, engine::Color targetColor, float interval);
    void FadeOff();

    int MaxTime() const { return m_maxTime; }
    // The seconds the display shows, as last set.
    int Shown() const { return m_shown; }
    // The last update that changed the display was in the warning range and flashed the clock.
    bool IsFlashing() const { return m_flashing; }

    static void Register(engine::ComponentRegistry& registry);

private:
    void Beep();

    int m_maxTime = 60;
    int m_shown = 0;
    bool m_flashing = false;
    engine::RoutineHandle m_flashRoutine;
};

}  // namespace orbita
