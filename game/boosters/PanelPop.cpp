/*
 * Runs a per-frame routine that eases the panel's x and y scale from `startScale` to 1; enabling
 * again stops the earlier run first, so two runs do not both write the scale.
 */
#include "game/boosters/PanelPop.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"

namespace orbita {

namespace {
// Overshoots a little before it settles on 1.
float EaseOutBack(float t) {
    constexpr float C1 = 1.70158f;
    constexpr float C3 = C1 + 1;
    const float u = t - 1;
    // At t = 0, u is -1 and the sum is 1 - C3 + C1 = 0; at t = 0.5 it is about 1.09, so a start of
    // 0.8 gives a scale near 1.02.
    return 1 + C3 * u * u * u + C1 * u * u;
}
}  // namespace

void PanelPop::OnEnable() {
    StopRoutine("PopRoutine");
    StartRoutine(PopRoutine(), "PopRoutine");
}

engine::Routine PanelPop::PopRoutine() {
    engine::Transform& transform = GetGameObject().GetTransform();
    float elapsed = 0;
    while (elapsed < timeToPop) {
        const float t = timeToPop > 0 ? elapsed / timeToPop : 1;
        const float s = startScale + (1 - startScale) * EaseOutBack(t);
        transform.SetLocalScale({s, s, 1});
        co_await engine::NextFrame{};
        elapsed += GetEngine().GetTime().UnscaledDeltaTime();
    }
    // The loop leaves before t reaches 1, so the exact size is set here, also when `timeToPop` is
    // 0 or less and the loop never runs.
    transform.SetLocalScale({1, 1, 1});
}

void PanelPop::Register(engine::ComponentRegistry& registry) {
    registry.Add<PanelPop>("PanelPop")
        .Field("startScale", &PanelPop::startScale)
        .Field("timeToPop", &PanelPop::timeToPop);
}

}  // namespace orbita
