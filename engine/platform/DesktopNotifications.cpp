/*
 * Turns a notification into a notify-send command and hands it to something that outlives the
 * game: a systemd timer first, a detached process if that fails. Schedule and ShowMissed both go
 * through Carry, and each entry records whether it was carried and in which boot. ShowMissed
 * compares that boot id with the current one to tell entries whose carrier may still be alive from
 * those whose carrier ended with a restart. Two flags limit the log lines about missing tools to
 * one each per object.
 */
#include "engine/platform/DesktopNotifications.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ProgramLauncher.h"

namespace engine {

namespace {

constexpr const char* NOTIFIER = "notify-send";
constexpr const char* TIMER_TOOL = "systemd-run";
// What the desktop session's programs need to reach the notification daemon.
constexpr const char* SESSION_VARIABLES[] = {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                             "XDG_RUNTIME_DIR"};

// Tries the folders in order and returns the first regular file this process may execute. An empty
// PATH entry means the current folder, and the result is made absolute so that it stays valid from
// another working folder.
std::optional<std::string> FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        std::error_code ec;
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
            return std::filesystem::absolute(candidate, ec).string();
        }
        // Tested after the candidate, so the last folder, which has no colon behind it, is still
        // searched.
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

std::string ReadLine(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Seconds since this boot began; nullopt where the system does not say.
std::optional<double> Uptime() {
    const std::string line = ReadLine("/proc/uptime");
    char* end = nullptr;
    const double seconds = std::strtod(line.c_str(), &end);
    // An unreadable file gives an empty line; strtod then consumes nothing and leaves end at the
    // start.
    if (end == line.c_str()) return std::nullopt;
    return seconds;
}

}  // namespace

DesktopNotifications::DesktopNotifications(SettingsStore& store, Log& log, const Clock& clock,
                                           std::filesystem::path iconDir, ProgramLauncher& launcher)
    : m_kept(store, log),
      m_log(log),
      m_clock(clock),
      m_iconDir(std::move(iconDir)),
      m_launcher(launcher),
      m_boot(ReadLine("/proc/sys/kernel/random/boot_id")) {}

std::int64_t DesktopNotifications::NowSeconds() const { return KeptNotifications::NowSeconds(m_clock); }

void DesktopNotifications::Schedule(const Notification& n) {
    const std::int64_t now = NowSeconds();
    Kept kept = KeptNotifications::Make(n, now);
    kept.boot = m_boot;
    // Carrying comes before Add because its outcome is stored with the entry. The entry is kept
    // even when carried, since a restart would end its timer.
    kept.carried = Carry(kept, kept.dueSeconds - now);
    m_kept.Add(std::move(kept));
}

void DesktopNotifications::ShowMissed() {
    const std::int64_t now = NowSeconds();
    const std::optional<double> uptime = Uptime();
    // With the clock at 10000 and an uptime of 600, the boot began at 9400: a carried entry of an
    // earlier boot due at 9000 is dropped, one due at 9700 is shown now. Without an uptime,
    // carried entries of an earlier boot that are already due are dropped.
    const std::int64_t bootBegan = uptime ? now - static_cast<std::int64_t>(*uptime) : now;
    std::vector<Kept> left;
    for (Kept& k : m_kept.Load()) {
        const bool sameBoot = k.boot == m_boot;
        if (k.carried && sameBoot) {
            // Its timer or sleeper still runs, or has shown it.
            if (k.dueSeconds > now) left.push_back(std::move(k));
            continue;
        }
        // A carried one of an earlier boot that fell due before this boot began may well have
        // been shown then; showing it again would only repeat old news.
        if (k.carried && k.dueSeconds <= bootBegan) continue;
        k.boot = m_boot;
        k.carried = Carry(k, k.dueSeconds - now);
        // Entries to come stay even when carried, in case of another restart. One already due
        // leaves the list only once its notifier was started.
        if (!k.carried || k.dueSeconds > now) left.push_back(std::move(k));
    }
    m_kept.Store(left);
}

bool DesktopNotifications::Carry(const Kept& kept, std::int64_t delaySeconds) {
    std::optional<std::vector<std::string>> command = NotifierCommand(kept);
    if (!command) return false;
    // An overdue or immediate notification skips the timer. A timer that cannot be started is no
    // failure yet, as the detached process takes over with the same delay.
    if (delaySeconds > 0 && StartTimer(*command, kept, delaySeconds)) return true;
    if (m_launcher.StartDetached(*command, delaySeconds)) return true;
    m_log.Warning("Notifications: could not start " + command->front() + "; kept for the next start");
    return false;
}

std::optional<std::vector<std::string>> DesktopNotifications::NotifierCommand(const Kept& kept) {
    // Looked up anew for each notification, so a notifier installed while the game runs is found;
    // only the log line is limited to once.
    std::optional<std::string> notifier = FindOnPath(NOTIFIER);
    if (!notifier) {
        if (!m_toldNoNotifier) {
            m_log.Line(
                "Notifications: no notify-send on PATH (Debian package libnotify-bin); they are kept "
                "and shown at a later start");
            m_toldNoNotifier = true;
        }
        return std::nullopt;
    }
    std::vector<std::string> command{*notifier, "--app-name=Orbita"};
    if (const std::string icon = IconFor(kept.icon); !icon.empty()) command.push_back("--icon=" + icon);
    if (kept.sound) command.push_back("--hint=string:sound-name:message-new-instant");
    // The "--" ends the options, so a title that begins with a dash is shown as text.
    command.insert(command.end(), {"--", kept.title, kept.message});
    return command;
}

bool DesktopNotifications::StartTimer(const std::vector<std::string>& command, const Kept& kept,
                                      std::int64_t delaySeconds) {
    std::optional<std::string> tool = FindOnPath(TIMER_TOOL);
    std::vector<std::string> args;
    if (tool) {
        // The unit name joins the id and the due second, so one id scheduled for two different
        // times gets two units. The accuracy is set because systemd may otherwise delay a timer by
        // up to a minute.
        args = {*tool,
                "--user",
                "--quiet",
                "--collect",
                "--unit=orbita-notification-" + std::to_string(kept.id) + "-" + std::to_string(kept.dueSeconds),
                "--on-active=" + std::to_string(delaySeconds) + "s",
                "--timer-property=AccuracySec=1s"};
        for (const char* name : SESSION_VARIABLES) {
            // The service manager starts the command with its own environment, not the game's, so
            // the variables are passed explicitly; unset ones are left out rather than passed
            // empty.
            if (const char* value = std::getenv(name)) args.push_back("--setenv=" + std::string(name) + "=" + value);
        }
        args.insert(args.end(), command.begin(), command.end());
    }
    // A missing tool and a failed run end the same way: false, which sends Carry to the detached
    // process.
    if (tool && m_launcher.Run(args) == 0) return true;
    if (!m_toldNoTimers) {
        m_log.Line("Notifications: no user service manager for timers; a detached process waits instead");
        m_toldNoTimers = true;
    }
    return false;
}

std::string DesktopNotifications::IconFor(const std::string& name) const {
    if (name.empty()) return {};
    // An SVG wins over a PNG of the same name. With neither, the empty result makes
    // NotifierCommand leave out the icon option.
    for (const char* extension : {".svg", ".png"}) {
        std::error_code ec;
        const std::filesystem::path file = m_iconDir / (name + extension);
        if (std::filesystem::is_regular_file(file, ec)) return std::filesystem::absolute(file, ec).string();
    }
    return {};
}

}  // namespace engine
