/*
 * Passes one registry through the Register function of each booster and shop component in turn. A
 * new component of this group needs its own call here to be registered along with the others.
 */
#include "game/boosters/BoosterComponents.h"

#include "game/boosters/Booster.h"
#include "game/boosters/ES.h"
#include "game/boosters/LevelExit.h"
#include "game/boosters/PanelPause.h"
#include "game/boosters/PanelPop.h"
#include "game/boosters/ShopWindow.h"
#include "game/boosters/UpdateBooster.h"

namespace orbita {

void RegisterBoosterComponents(engine::ComponentRegistry& registry) {
    Booster::Register(registry);
    UpdateBooster::Register(registry);
    ShopWindow::Register(registry);
    ES::Register(registry);
    PanelPop::Register(registry);
    PanelPause::Register(registry);
    LevelExit::Register(registry);
}

}  // namespace orbita
