#pragma once
// `orbita --replay FILE` with a window: the replay played back at normal speed on an engine of
// its own. Space pauses and goes on, the right arrow steps one frame while paused, + and -
// double and halve the speed (1/8 to 8 times), Escape or closing the window leaves.

#include "app/Options.h"

namespace orbita::app {

// 0 after the window was closed; 2 with the reason on standard error when the replay is refused.
int RunReplayWindow(const Options& options, long frames);

}  // namespace orbita::app
