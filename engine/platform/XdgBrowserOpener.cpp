#include "engine/platform/XdgBrowserOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

std::optional<std::filesystem::path> XdgBrowserOpener::FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

bool XdgBrowserOpener::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        m_log.Warning("Browser: not a web address, not opened");
        return false;
    }
    const auto opener = FindOnPath(OPENER);
    if (!opener) {
        m_log.Line(std::string("Browser: ") + OPENER + " not found; open " + url + " by hand");
        return false;
    }
    // Everything the child needs is ready before the fork: after it only exec and _exit run.
    const std::string program = opener->string();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child < 0) {
        m_log.Warning("Browser: could not start " + program);
        return false;
    }
    if (child == 0) {
        // The grandchild runs the opener, so no zombie waits for a game that never reaps it.
        if (::fork() == 0) {
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace engine
