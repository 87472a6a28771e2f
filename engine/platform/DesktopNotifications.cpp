#include "engine/platform/DesktopNotifications.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <type_traits>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ProgramLauncher.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

constexpr const char* NOTIFIER = "notify-send";
constexpr const char* TIMER_TOOL = "systemd-run";
// What the desktop session's programs need to reach the notification daemon.
constexpr const char* SESSION_VARIABLES[] = {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                             "XDG_RUNTIME_DIR"};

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
    if (end == line.c_str()) return std::nullopt;
    return seconds;
}

nlohmann::json ToJson(const DesktopNotifications::Kept& k) {
    return {{"id", k.id},     {"due", k.dueSeconds}, {"title", k.title},     {"message", k.message},
            {"icon", k.icon}, {"sound", k.sound},    {"carried", k.carried}, {"boot", k.boot}};
}

// Due moments the clock can name (years 1 to 9999), so that no sum or difference of two of
// them overflows, and no timer is handed a delay of ages.
constexpr std::int64_t EARLIEST_DUE = -62135596800;
constexpr std::int64_t LATEST_DUE = 253402300799;

// A whole number from `low` to `high` (with low <= 0 <= high); a float such as 1e300 is none.
std::optional<std::int64_t> IntegerIn(const nlohmann::json& value, std::int64_t low, std::int64_t high) {
    if (value.is_number_unsigned()) {
        const std::uint64_t n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(high)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const std::int64_t n = value.get<std::int64_t>();
    if (n < low || n > high) return std::nullopt;
    return n;
}

template <typename T>
bool ReadOptional(const nlohmann::json& j, const char* name, T& out) {
    const auto found = j.find(name);
    if (found == j.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) return false;
    } else {
        if (!found->is_string()) return false;
    }
    out = found->get<T>();
    return true;
}

// The stored list is anyone's to edit: every member is checked before it is read, never cast.
std::optional<DesktopNotifications::Kept> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto id = j.find("id");
    const auto due = j.find("due");
    const auto title = j.find("title");
    const auto message = j.find("message");
    if (id == j.end() || due == j.end() || title == j.end() || message == j.end()) return std::nullopt;
    const std::optional<std::int64_t> idValue = IntegerIn(*id, INT32_MIN, INT32_MAX);
    const std::optional<std::int64_t> dueValue = IntegerIn(*due, EARLIEST_DUE, LATEST_DUE);
    if (!idValue || !dueValue || !title->is_string() || !message->is_string()) return std::nullopt;
    DesktopNotifications::Kept k;
    k.id = static_cast<int>(*idValue);
    k.dueSeconds = *dueValue;
    k.title = title->get<std::string>();
    k.message = message->get<std::string>();
    if (!ReadOptional(j, "icon", k.icon) || !ReadOptional(j, "sound", k.sound) ||
        !ReadOptional(j, "carried", k.carried) || !ReadOptional(j, "boot", k.boot)) {
        return std::nullopt;
    }
    return k;
}

}  // namespace

DesktopNotifications::DesktopNotifications(SettingsStore& store, Log& log, const Clock& clock,
                                           std::filesystem::path iconDir, ProgramLauncher& launcher)
    : m_store(store),
      m_log(log),
      m_clock(clock),
      m_iconDir(std::move(iconDir)),
      m_launcher(launcher),
      m_boot(ReadLine("/proc/sys/kernel/random/boot_id")) {}

std::int64_t DesktopNotifications::NowSeconds() const {
    return std::clamp(static_cast<std::int64_t>(std::floor(m_clock.UtcSecondsSince1970())), EARLIEST_DUE, LATEST_DUE);
}

void DesktopNotifications::Schedule(const Notification& n) {
    const std::int64_t now = NowSeconds();
    Kept kept{.id = n.id,
              .dueSeconds = now + std::clamp<std::int64_t>(n.delaySeconds, 0, LATEST_DUE - now),
              .title = n.title,
              .message = n.message,
              .icon = n.largeIcon,
              .sound = n.sound,
              .carried = false,
              .boot = m_boot};
    kept.carried = Carry(kept, kept.dueSeconds - now);
    std::vector<Kept> all = Load();
    all.push_back(std::move(kept));
    Store(all);
}

void DesktopNotifications::ShowMissed() {
    const std::int64_t now = NowSeconds();
    const std::optional<double> uptime = Uptime();
    const std::int64_t bootBegan = uptime ? now - static_cast<std::int64_t>(*uptime) : now;
    std::vector<Kept> left;
    for (Kept& k : Load()) {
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
        if (!k.carried || k.dueSeconds > now) left.push_back(std::move(k));
    }
    Store(left);
}

bool DesktopNotifications::Carry(const Kept& kept, std::int64_t delaySeconds) {
    std::optional<std::vector<std::string>> command = NotifierCommand(kept);
    if (!command) return false;
    if (delaySeconds > 0 && StartTimer(*command, kept, delaySeconds)) return true;
    if (m_launcher.StartDetached(*command, delaySeconds)) return true;
    m_log.Warning("Notifications: could not start " + command->front() + "; kept for the next start");
    return false;
}

std::optional<std::vector<std::string>> DesktopNotifications::NotifierCommand(const Kept& kept) {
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
    command.insert(command.end(), {"--", kept.title, kept.message});
    return command;
}

bool DesktopNotifications::StartTimer(const std::vector<std::string>& command, const Kept& kept,
                                      std::int64_t delaySeconds) {
    std::optional<std::string> tool = FindOnPath(TIMER_TOOL);
    std::vector<std::string> args;
    if (tool) {
        args = {*tool,
                "--user",
                "--quiet",
                "--collect",
                "--unit=orbita-notification-" + std::to_string(kept.id) + "-" + std::to_string(kept.dueSeconds),
                "--on-active=" + std::to_string(delaySeconds) + "s",
                "--timer-property=AccuracySec=1s"};
        for (const char* name : SESSION_VARIABLES) {
            if (const char* value = std::getenv(name)) args.push_back("--setenv=" + std::string(name) + "=" + value);
        }
        args.insert(args.end(), command.begin(), command.end());
    }
    if (tool && m_launcher.Run(args) == 0) return true;
    if (!m_toldNoTimers) {
        m_log.Line("Notifications: no user service manager for timers; a detached process waits instead");
        m_toldNoTimers = true;
    }
    return false;
}

std::string DesktopNotifications::IconFor(const std::string& name) const {
    if (name.empty()) return {};
    for (const char* extension : {".svg", ".png"}) {
        std::error_code ec;
        const std::filesystem::path file = m_iconDir / (name + extension);
        if (std::filesystem::is_regular_file(file, ec)) return std::filesystem::absolute(file, ec).string();
    }
    return {};
}

std::vector<DesktopNotifications::Kept> DesktopNotifications::Load() const {
    const std::string text = m_store.GetString(NOTIFICATIONS_KEY);
    std::vector<Kept> all;
    if (text.empty()) return all;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        m_log.Warning(std::string("Notifications: \"") + NOTIFICATIONS_KEY + "\" is not a list; dropped");
        return all;
    }
    // The same checks as a write: whatever was stored, no more than MAX_KEPT come back, so no
    // more programs than that start.
    std::set<std::pair<int, std::int64_t>> seen;
    for (const auto& item : list) {
        std::optional<Kept> k = FromJson(item);
        if (k && seen.emplace(k->id, k->dueSeconds).second) all.push_back(std::move(*k));
    }
    const std::size_t dropped = list.size() - std::min(all.size(), MAX_KEPT);
    // The newest are kept, as Store keeps them.
    if (all.size() > MAX_KEPT) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(MAX_KEPT));
    if (dropped > 0) {
        m_log.Warning("Notifications: dropped " + std::to_string(dropped) + " of the " + std::to_string(list.size()) +
                      " stored in \"" + NOTIFICATIONS_KEY + "\" (damaged, out of range, repeated or past the " +
                      std::to_string(MAX_KEPT) + " kept)");
    }
    return all;
}

void DesktopNotifications::Store(const std::vector<Kept>& kept) {
    nlohmann::json list = nlohmann::json::array();
    // The newest are kept when too many wait for a notifier.
    const std::size_t first = kept.size() > MAX_KEPT ? kept.size() - MAX_KEPT : 0;
    for (std::size_t i = first; i < kept.size(); ++i) list.push_back(ToJson(kept[i]));
    if (list.empty()) {
        if (m_store.HasKey(NOTIFICATIONS_KEY)) m_store.DeleteKey(NOTIFICATIONS_KEY);
    } else {
        m_store.SetString(NOTIFICATIONS_KEY, list.dump());
    }
    m_store.Save();
}

}  // namespace engine
