#pragma once
// `orbita --replay FILE` with a window: the replay played back at normal speed on an engine of
// its own. Space pauses and goes on, the right arrow steps one frame while paused, + and -
// double and halve the speed (1/8 to 8 times), Escape or closing the window leaves.

#include <string>

#include "app/Options.h"

namespace engine {
class SdlBackend;
}

namespace orbita::app {

// 0 after the window was closed; 2 with the reason on standard error when the replay is refused.
int RunReplayWindow(const Options& options, long frames);

// The game's "Repetición": `text` played in the game's own window on an engine of its own, with
// the same keys, until Escape, the way back, or two seconds after its end window. The frames it
// showed (at most `frames` when not negative); `closed` when the window was closed meanwhile;
// `error` set when the replay was refused.
long WatchInWindow(const std::string& text, engine::SdlBackend& backend, long frames, bool& closed, std::string& error);

}  // namespace orbita::app
