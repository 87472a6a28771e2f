#pragma once
// The desktop's notification scheduler: a notification shows through the desktop's notifier
// (`notify-send`) when its delay has passed, also after the game has exited.
//
//   DesktopNotifications notifications(store, log, clock, assetsDir / "icons");
//   notifications.ShowMissed();  // once at start
//   notifications.Schedule({.id = 1, .delaySeconds = 7200, .title = "¡Regalo sorpresa!"});
//
// How a notification is carried until it is due:
// - a transient timer of the user's service manager (`systemd-run --user --on-active=…`), when
//   there is one; it lives on after the game and needs nothing of ours when it fires;
// - otherwise a small detached process of its own session that sleeps, then runs the notifier.
// Programs are started with an argument vector, never a shell; the notifier is looked up on PATH
// once per notification and passed by its full path. A missing notifier is one log line.
//
// Every notification is also kept in the settings store (KeptNotifications) until it is due. At
// the next start ShowMissed shows those that fell due with nothing to carry them (no notifier,
// or a machine that was restarted, which ends timers and sleepers alike) and carries anew those
// still to come. What a desktop has no use for (ticker text, vibration, light, the small icon and
// its colour) is not passed on; the sound becomes the notifier's sound hint.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/KeptNotifications.h"
#include "engine/platform/NotificationScheduler.h"

namespace engine {

class Clock;
class Log;
class ProgramLauncher;
class SettingsStore;

class DesktopNotifications final : public NotificationScheduler {
public:
    static constexpr const char* NOTIFICATIONS_KEY = KeptNotifications::KEY;
    // Notifications that could not be shown wait for a notifier at most this many at a time.
    static constexpr std::size_t MAX_KEPT = KeptNotifications::MAX_KEPT;

    // `iconDir` holds the large icons as NAME.svg or NAME.png; the launcher starts the notifier
    // and the timer tool. All references must outlive this.
    DesktopNotifications(SettingsStore& store, Log& log, const Clock& clock, std::filesystem::path iconDir,
                         ProgramLauncher& launcher);

    void Schedule(const Notification& notification) override;
    // Shows the kept notifications that fell due uncarried and carries anew those to come.
    void ShowMissed();

    using Kept = KeptNotifications::Entry;

private:
    // The notifier's argument vector after its path; nullopt without a notifier.
    std::optional<std::vector<std::string>> NotifierCommand(const Kept& kept);
    bool Carry(const Kept& kept, std::int64_t delaySeconds);
    bool StartTimer(const std::vector<std::string>& command, const Kept& kept, std::int64_t delaySeconds);
    std::string IconFor(const std::string& name) const;
    std::int64_t NowSeconds() const;

    KeptNotifications m_kept;
    Log& m_log;
    const Clock& m_clock;
    std::filesystem::path m_iconDir;
    ProgramLauncher& m_launcher;
    std::string m_boot;
    bool m_toldNoNotifier = false;
    bool m_toldNoTimers = false;
};

}  // namespace engine
