/*
 * Opens the level map and turns on the loading mark as two separate actions; neither calls the
 * other, so the caller decides which run and in what order.
 */
#include "game/progress/beging.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/progress/MapChoice.h"

namespace orbita {

void beging::Map() { LoadProgressMap(*this); }

void beging::Loading() {
    // Does nothing when the reference yields no object.
    if (engine::GameObject* mark = activeLoading.Get()) mark->SetActive(true);
}

void beging::Register(engine::ComponentRegistry& registry) {
    registry.Add<beging>("beging")
        .Field("activeLoading", &beging::activeLoading)
        .Field("play", &beging::play)
        .Action("Map", &beging::Map)
        .Action("Loading", &beging::Loading);
}

}  // namespace orbita
