/*
 * Saves the current time scale and sets it to 0 on enable, then puts the saved scale back on
 * disable or destroy, whichever comes first.
 */
#include "game/boosters/PanelPause.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"

namespace orbita {

void PanelPause::OnEnable() {
    // A second enable would otherwise save 0 as the scale to restore.
    if (m_holding) return;
    engine::Time& time = GetEngine().GetTime();
    m_heldScale = time.TimeScale();
    time.SetTimeScale(0);
    m_holding = true;
}

void PanelPause::OnDisable() { Release(); }

void PanelPause::OnDestroy() { Release(); }

void PanelPause::Release() {
    if (!m_holding) return;
    m_holding = false;
    GetEngine().GetTime().SetTimeScale(m_heldScale);
}

void PanelPause::Register(engine::ComponentRegistry& registry) { registry.Add<PanelPause>("PanelPause"); }

}  // namespace orbita
