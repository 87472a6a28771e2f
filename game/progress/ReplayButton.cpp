#include "game/progress/ReplayButton.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/ReplayViewer.h"
#include "engine/runtime/Engine.h"

namespace orbita {

std::string ReplayButton::Level() const { return level.empty() ? GetEngine().ActiveScene().Name() : level; }

bool ReplayButton::ShowIfKept() {
    const auto* viewer = GetEngine().GetService<engine::ReplayViewer>();
    m_found = viewer && viewer->Best(Level()).has_value();
    if (button) button->SetActive(m_found);
    return m_found;
}

void ReplayButton::OnEnable() {
    m_looksLeft = LOOK_FRAMES;
    ShowIfKept();
}

void ReplayButton::Update() {
    // Only just after it shows: a map's stop never gets a win while the map shows, and a look is
    // a read of the data folder or the page's storage.
    if (m_found || m_looksLeft <= 0) return;
    --m_looksLeft;
    ShowIfKept();
}

void ReplayButton::Watch() {
    auto* viewer = GetEngine().GetService<engine::ReplayViewer>();
    if (!viewer) return;
    auto best = viewer->Best(Level());
    if (!best) {
        GetEngine().GetLog().Warning("Replay: no best win of " + Level() + " is kept");
        return;
    }
    viewer->Play(std::move(*best));
}

void ReplayButton::Register(engine::ComponentRegistry& registry) {
    registry.Add<ReplayButton>("ReplayButton")
        .Field("level", &ReplayButton::level)
        .Field("button", &ReplayButton::button)
        .Action("Watch", &ReplayButton::Watch);
}

}  // namespace orbita
