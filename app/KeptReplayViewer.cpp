/*
 * Looks best wins up in the keeper and hands out requested replays in order, each one once.
 */
#include "app/KeptReplayViewer.h"

#include "replay/ReplayKeeper.h"

namespace orbita::app {

std::optional<std::string> KeptReplayViewer::Best(const std::string& scene) const { return m_keeper.BestWin(scene); }

std::optional<std::string> KeptReplayViewer::TakeAsked() {
    if (m_asked.empty()) return std::nullopt;
    // Moved out first, because pop_front destroys the element.
    std::string replay = std::move(m_asked.front());
    m_asked.pop_front();
    return replay;
}

}  // namespace orbita::app
