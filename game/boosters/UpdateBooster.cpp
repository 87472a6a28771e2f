/*
 * Registers the component type and its three text references under the members' own names, so that
 * scene data can fill them in.
 */
#include "game/boosters/UpdateBooster.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void UpdateBooster::Register(engine::ComponentRegistry& registry) {
    registry.Add<UpdateBooster>("UpdateBooster")
        .Field("boosterHandCantText", &UpdateBooster::boosterHandCantText)
        .Field("boosterTimeCantText", &UpdateBooster::boosterTimeCantText)
        .Field("boosterrayCantText", &UpdateBooster::boosterrayCantText);
}

}  // namespace orbita
