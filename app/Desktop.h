#pragma once
// The desktop game: a window, real time, the user's clock.

#include "app/Options.h"

namespace orbita::app {

// Runs until the window closes, or for `frames` frames when that is not negative.
int RunDesktop(const Options& options, long frames);

}  // namespace orbita::app
