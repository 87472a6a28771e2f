/*
 * Passes one registry to the Register function of each HUD component listed here, so that a single
 * call makes them all known.
 */
#include "game/level/HudComponents.h"

#include "game/level/CollectionGoalPanel.h"
#include "game/level/CollectionGoalTarget.h"
#include "game/level/CounterShown.h"
#include "game/level/MessageWindow.h"
#include "game/level/RectXformMover.h"
#include "game/level/ScoreMeter.h"
#include "game/level/ScoreStar.h"
#include "game/level/ScreenFader.h"
#include "game/level/TimeBonus.h"
#include "game/level/Timer.h"
#include "game/level/UIManager.h"

namespace orbita {

void RegisterHudComponents(engine::ComponentRegistry& registry) {
    // A new HUD component needs its include above and a line in this list. The goals, the score
    // manager and the game manager are registered separately, by RegisterLevelComponents.
    ScreenFader::Register(registry);
    MessageWindow::Register(registry);
    RectXformMover::Register(registry);
    ScoreStar::Register(registry);
    ScoreMeter::Register(registry);
    Timer::Register(registry);
    TimeBonus::Register(registry);
    CollectionGoalPanel::Register(registry);
    CollectionGoalTarget::Register(registry);
    UIManager::Register(registry);
    CounterShown::Register(registry);
}

}  // namespace orbita
