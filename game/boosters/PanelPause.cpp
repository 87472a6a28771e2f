#include "game/boosters/PanelPause.h"

#include <unordered_map>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"

namespace orbita {

namespace {

// The panels holding one engine's time, and its scale from before the first of them.
struct Hold {
    int panels = 0;
    float scale = 1;
};

Hold& HoldOf(const engine::EngineCore& engine) {
    static thread_local std::unordered_map<const engine::EngineCore*, Hold> holds;
    // Engines that are gone hold nothing; their entries are dropped before the map grows.
    if (holds.size() > 8) std::erase_if(holds, [](const auto& entry) { return entry.second.panels == 0; });
    return holds[&engine];
}

}  // namespace

void PanelPause::OnEnable() {
    if (m_holding) return;
    m_holding = true;
    engine::Time& time = GetEngine().GetTime();
    Hold& hold = HoldOf(GetEngine());
    if (hold.panels++ == 0) hold.scale = time.TimeScale();
    time.SetTimeScale(0);
}

void PanelPause::OnDisable() { Release(); }

void PanelPause::OnDestroy() { Release(); }

void PanelPause::Release() {
    if (!m_holding) return;
    m_holding = false;
    Hold& hold = HoldOf(GetEngine());
    if (--hold.panels == 0) GetEngine().GetTime().SetTimeScale(hold.scale);
}

void PanelPause::Register(engine::ComponentRegistry& registry) { registry.Add<PanelPause>("PanelPause"); }

}  // namespace orbita
