#pragma once
// Hands a run with a window over to the desktop program beside this one (orbita-desktop), so
// that the runner never loads the window's libraries.

namespace orbita::app {

// Replaces this process with the desktop program, given the same arguments; returns only when
// it could not be started, with the exit status to end with (the reason is on stderr).
int RunWindowProgram(char** argv);

}  // namespace orbita::app
