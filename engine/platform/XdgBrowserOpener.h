#pragma once
// The Linux desktop's browser: the page goes to `xdg-open`, started with an argument vector
// (never a shell) and left to run on its own. A missing opener or a failed start is one log line.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/BrowserOpener.h"

namespace engine {

class Log;
class ProgramLauncher;

class XdgBrowserOpener final : public BrowserOpener {
public:
    static constexpr const char* OPENER = "xdg-open";

    // `log` and `launcher` must outlive the opener.
    XdgBrowserOpener(Log& log, ProgramLauncher& launcher) : m_log(log), m_launcher(launcher) {}
    bool Open(const std::string& url) override;

    // The first executable `name` on $PATH.
    static std::optional<std::filesystem::path> FindOnPath(const std::string& name);

private:
    Log& m_log;
    ProgramLauncher& m_launcher;
};

}  // namespace engine
