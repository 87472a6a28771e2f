/*
 * Runs other programs, either waiting for the exit code or leaving them behind in their own
 * session. Both ways build the argument vector before any child exists and end in WaitFor. The
 * waited run leaves its setup to posix_spawn, while the detached one forks twice and waits only
 * for the short-lived middle process.
 */
#include "engine/platform/PosixProgramLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

extern char** environ;

namespace engine {

namespace {

// The pointers lead into the strings of `args`, which must stay alive and unchanged until the
// exec.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only async-signal-safe calls: it runs right after a fork, and the game may run other threads.
void CloseAllButStandard(long maxFd) {
#if defined(__GLIBC__)
    if (close_range(3, ~0U, 0) == 0) return;
#endif
    for (long fd = 3; fd < maxFd; ++fd) close(static_cast<int>(fd));
}

}  // namespace

int PosixProgramLauncher::Run(const std::vector<std::string>& command) {
    if (command.empty()) return -1;
    std::vector<std::string> args = command;
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__)
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : WaitFor(pid);
}

bool PosixProgramLauncher::StartDetached(const std::vector<std::string>& command, std::int64_t delaySeconds) {
    if (command.empty()) return false;
    std::vector<std::string> args = command;
    std::vector<char*> argv = ArgvOf(args);
    // No limit reads as -1 and becomes 256; 1048576 becomes 65536, which bounds the closing loop.
    const long maxFd = std::clamp(sysconf(_SC_OPEN_MAX), 256L, 65536L);
    timespec wait{static_cast<time_t>(std::max<std::int64_t>(0, delaySeconds)), 0};
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        // Closed before the program's process exists, so once the middle one has exited (and
        // we return) no process we started holds any of our files.
        CloseAllButStandard(maxFd);
        setsid();
        // _exit skips the exit handlers and buffered output that the fork copied from the game.
        if (fork() != 0) _exit(0);
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        // When the game ran with a standard descriptor closed, `null` may be one of 0 to 2 and
        // must stay open.
        if (null > 2) close(null);
        // nanosleep writes the time left into `wait`, so a 60-second delay interrupted after 20
        // sleeps 40 more.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    return WaitFor(middle) == 0;
}

}  // namespace engine
