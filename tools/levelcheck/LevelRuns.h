#pragma once
// Runs the game's bot on many (level, seed) pairs, each in a process of its own with a data
// folder of its own, at most `workers` at a time, and collects each run's report line.
//
//   LevelRuns runs{orbita, "greedy", workDir};
//   std::vector<RunResult> results = runs.Play(jobs, 4);

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orbita::tools {

struct RunJob {
    int level = 0;
    long seed = 0;
};

struct RunResult {
    RunJob job;
    // The bot's "report" object; empty when the run failed.
    std::optional<nlohmann::json> report;
    // What went wrong: the run's error line, or its exit status.
    std::string error;
};

class LevelRuns {
public:
    LevelRuns(std::filesystem::path orbita, std::string bot, std::filesystem::path workDir)
        : m_orbita(std::move(orbita)), m_bot(std::move(bot)), m_workDir(std::move(workDir)) {}

    // Results in the order of `jobs`.
    std::vector<RunResult> Play(const std::vector<RunJob>& jobs, int workers) const;

private:
    struct Running;
    bool Launch(const RunJob& job, std::size_t index, std::vector<Running>& running, std::string& error) const;
    RunResult Collect(const Running& run, int status) const;

    std::filesystem::path m_orbita;
    std::string m_bot;
    std::filesystem::path m_workDir;
};

}  // namespace orbita::tools
