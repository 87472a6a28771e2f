/*
 * Starts a program with its output sent to temporary files, waits for it to end and turns what it
 * wrote into a RunResult. RunOrbita adds the optional script and hands over to RunProgram.
 */
#include "tests/support/RunOrbita.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TempAssets.h"

extern char** environ;

namespace testing_support {

namespace {
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

RunResult RunOrbita(std::vector<std::string> args, const std::string& script) {
    // Stays in scope until RunProgram returns, so the script file exists for the child's whole
    // run.
    TempDir io;
    if (!script.empty()) {
        io.Write("script.jsonl", script);
        args.push_back("--script");
        args.push_back((io.Path() / "script.jsonl").string());
    }
    return RunProgram(ORBITA_BINARY, args);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TempDir io;
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argvStrings, so they are taken once it is complete; adding strings
    // later could move them.
    for (auto& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto outPath = io.Path() / "out.txt";
    const auto errPath = io.Path() / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files hold any amount of output, whereas a full pipe would block the child while the parent
    // waits.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunResult result;
    pid_t pid = 0;
    // If the start fails, exitCode keeps its -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal gives 128 plus its number: 9 becomes 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // A line that isn't JSON becomes a discarded value instead of throwing, so indexes still
        // match the output lines.
        result.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return result;
}

}  // namespace testing_support
