/*
 * Both ways of starting a program add to one list, so a test can check the order across them as
 * well as the arguments.
 */
#pragma once
// A program launcher that starts nothing and writes down every command it was given.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/ProgramLauncher.h"

namespace testing_support {

class RecordingProgramLauncher final : public engine::ProgramLauncher {
public:
    struct Start {
        std::vector<std::string> command;
        bool detached = false;
        std::int64_t delaySeconds = 0;
    };

    // Reports exit code 0, so callers follow their success path.
    int Run(const std::vector<std::string>& command) override {
        m_starts.push_back({command, false, 0});
        return 0;
    }
    bool StartDetached(const std::vector<std::string>& command, std::int64_t delaySeconds) override {
        m_starts.push_back({command, true, delaySeconds});
        return true;
    }

    // The reference shows later starts too; copy the list to keep a snapshot.
    const std::vector<Start>& Starts() const { return m_starts; }

private:
    std::vector<Start> m_starts;
};

}  // namespace testing_support
