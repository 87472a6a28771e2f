#pragma once
// Runs the game binary as a separate process, the way players, scripts and checks do, and
// collects what it printed.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;  // every line of standard output, parsed
    std::string out;
    std::string err;
};

// `script` is written to a file and passed with --script when not empty.
RunResult RunOrbita(std::vector<std::string> args, const std::string& script = {});
// Any other program of the build (the level checker), the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace testing_support
