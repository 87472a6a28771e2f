#pragma once
// The launcher of the Linux desktop. Close-on-exec alone is not enough to keep our files out of
// a program: the kernel lets the starting process go on while the child is still inside exec,
// holding every descriptor until the exec ends, so a lock released right after a start could
// still be held by the child. Here the child closes every descriptor past the standard three
// before the launcher returns, whatever their close-on-exec flag.

#include "engine/platform/ProgramLauncher.h"

namespace engine {

class PosixProgramLauncher final : public ProgramLauncher {
public:
    int Run(const std::vector<std::string>& command) override;
    // The program is a grandchild adopted by init, so no zombie waits for a game that never
    // reaps it.
    bool StartDetached(const std::vector<std::string>& command, std::int64_t delaySeconds) override;
};

}  // namespace engine
