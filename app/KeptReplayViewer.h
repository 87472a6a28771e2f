#pragma once
// The game's replay viewer: the best wins come from the host's keeper, and a replay asked for
// waits here until the launcher's loop takes it, after the frame that asked (the window plays it,
// the runner dumps it).

#include <deque>
#include <optional>
#include <string>

#include "engine/platform/ReplayViewer.h"

namespace orbita::replay {
class ReplayKeeper;
}

namespace orbita::app {

class KeptReplayViewer final : public engine::ReplayViewer {
public:
    explicit KeptReplayViewer(const replay::ReplayKeeper& keeper) : m_keeper(keeper) {}

    std::optional<std::string> Best(const std::string& scene) const override;
    void Play(std::string replay) override { m_asked.push_back(std::move(replay)); }

    // The oldest replay asked for and not yet taken.
    std::optional<std::string> TakeAsked();

private:
    const replay::ReplayKeeper& m_keeper;
    std::deque<std::string> m_asked;
};

}  // namespace orbita::app
