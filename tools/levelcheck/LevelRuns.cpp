/*
 * Keeps a window of child processes running: Play fills it through Launch, waits for whichever
 * child ends first and passes that one to Collect. A child reports back only through its wait
 * status and its standard output, which is sent to report.jsonl in the run's own folder. Children
 * end in any order, so Running carries the job's index, and that index picks the slot in the
 * results.
 */
#include "tools/levelcheck/LevelRuns.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

extern char** environ;

namespace orbita::tools {

struct LevelRuns::Running {
    pid_t pid = 0;
    std::size_t index = 0;
    std::filesystem::path dir;
};

// The folder is named after the pair, so level 7 with seed 12 runs in level7-seed12, and a pair
// must not appear twice in one job list. On failure nothing is added to `running`, and the caller
// has to record the error.
bool LevelRuns::Launch(const RunJob& job, std::size_t index, std::vector<Running>& running, std::string& error) const {
    const std::filesystem::path dir =
        m_workDir / ("level" + std::to_string(job.level) + "-seed" + std::to_string(job.seed));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "report.jsonl").string();
    std::vector<std::string> args{m_orbita.string(),
                                  "--headless",
                                  "--build-index",
                                  std::to_string(job.level),
                                  "--seed",
                                  std::to_string(job.seed),
                                  "--data-dir",
                                  dir.string(),
                                  "--autoplay",
                                  "--bot",
                                  m_bot};
    // These pointers lead into the strings of `args`, which must therefore stay unchanged until
    // the spawn. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The game's log lines would bury the table; a failed run is told by its report line.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. A binary that fails to start only inside the
    // child can instead show up later as exit status 127.
    if (rc != 0) {
        error = "cannot start " + m_orbita.string();
        return false;
    }
    running.push_back({pid, index, dir});
    return true;
}

// Only the last non-empty line counts, so earlier output does no harm. The job field is left unset
// for Play to fill.
RunResult LevelRuns::Collect(const Running& run, int status) const {
    RunResult result;
    std::ifstream in(run.dir / "report.jsonl");
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    // With exceptions off, empty or broken text gives a discarded value that is not an object, so
    // the run falls through to its exit status.
    const nlohmann::json parsed = nlohmann::json::parse(last, nullptr, false);
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A report counts only with exit status 0: a run that prints one and then exits with 3 is
    // recorded as "exit status 3".
    if (exited && parsed.is_object() && parsed.contains("report")) {
        result.report = parsed["report"];
    } else if (parsed.is_object() && parsed.contains("error")) {
        result.error = parsed["error"].dump();
    } else {
        result.error = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                           : "exit status " + std::to_string(WEXITSTATUS(status));
    }
    std::error_code ignored;
    std::filesystem::remove_all(run.dir, ignored);
    return result;
}

std::vector<RunResult> LevelRuns::Play(const std::vector<RunJob>& jobs, int workers) const {
    std::vector<RunResult> results(jobs.size());
    std::vector<Running> running;
    std::size_t next = 0;
    // At least one slot is needed, or the loop below would spin without starting anything.
    const auto limit = static_cast<std::size_t>(std::max(1, workers));
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < limit) {
            std::string error;
            if (!Launch(jobs[next], next, running, error)) results[next] = {jobs[next], std::nullopt, error};
            ++next;
        }
        // Empty here means that each remaining job failed to start, so there is no child to wait
        // for and the outer loop ends.
        if (running.empty()) continue;
        int status = 0;
        // This takes any child of the process, so two calls of Play must not overlap. A child that
        // is not in the list is skipped.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = std::find_if(running.begin(), running.end(), [pid](const Running& r) { return r.pid == pid; });
        if (it == running.end()) continue;
        results[it->index] = Collect(*it, status);
        results[it->index].job = jobs[it->index];
        running.erase(it);
    }
    return results;
}

}  // namespace orbita::tools
