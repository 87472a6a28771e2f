#include "game/level/HudComponents.h"

#include "game/level/MessageWindow.h"
#include "game/level/RectXformMover.h"
#include "game/level/ScreenFader.h"
#include "game/level/UIManager.h"

namespace orbita {

void RegisterHudComponents(engine::ComponentRegistry& registry) {
    ScreenFader::Register(registry);
    MessageWindow::Register(registry);
    RectXformMover::Register(registry);
    UIManager::Register(registry);
}

}  // namespace orbita
