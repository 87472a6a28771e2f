#pragma once
// Starts the desktop programs the game hands work to (the notifier, the timer tool, the
// browser), with an argument vector whose first entry is the program's full path, never a shell.
// A program started gets none of the game's open files, so that it can never keep the data
// folder's lock or the store's files: the real launcher is PosixProgramLauncher; tests plug in
// one that records.
//
//   launcher.StartDetached({"/usr/bin/notify-send", "--", "Title", "Text"}, 0);

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Runs the program to its end, its output thrown away: its exit status, or -1 when it could
    // not be started or did not exit by itself.
    virtual int Run(const std::vector<std::string>& command) = 0;
    // Starts the program after `delaySeconds` (none when 0 or less) in a session of its own that
    // outlives the game; false when it could not be started.
    virtual bool StartDetached(const std::vector<std::string>& command, std::int64_t delaySeconds) = 0;
};

}  // namespace engine
