/*
 * Hands a web address to the desktop's opener program. The address is checked first, the program
 * is then searched for anew on each call, and it is started detached with the address as its one
 * argument. A failure at any of these steps logs one line and returns false.
 */
#include "engine/platform/XdgBrowserOpener.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/ProgramLauncher.h"

namespace engine {

std::optional<std::filesystem::path> XdgBrowserOpener::FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset PATH reads as an empty one: the loop does not run and nothing is found.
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
    const std::string program = opener->string();
    if (!m_launcher.StartDetached({program, url}, 0)) {
        m_log.Warning("Browser: could not start " + program);
        return false;
    }
    return true;
}

}  // namespace engine
