#pragma once
// Runs the game binary as a separate process, the way players, scripts and checks do, and
// collects what it printed.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;  // every line of standard output, parsed
    std::string out;
    std::string err;
};

// `script` is written to a file and passed with --script when not empty.
RunResult RunOrbita(std::vector<std::string> args, const std::string& script = {});

}  // namespace testing_support
