#pragma once
// Plays a kept replay back beside the game, on an engine of its own, and comes back to the game
// where it was. The app plugs one in as an engine service: the desktop window plays it in the
// game's window, the headless runner only records what was asked.
//
//   if (auto* viewer = engine.GetService<ReplayViewer>()) viewer->Play(*viewer->Best("Level 3"));

#include <optional>
#include <string>

namespace engine {

class ReplayViewer {
public:
    virtual ~ReplayViewer() = default;
    // The text of the best replay kept for the scene named `scene`; nothing when none is.
    virtual std::optional<std::string> Best(const std::string& scene) const = 0;
    // Never plays inside the caller's frame: the game's frame ends first, untouched.
    virtual void Play(std::string replay) = 0;
};

}  // namespace engine
