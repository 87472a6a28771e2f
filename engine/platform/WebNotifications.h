#pragma once
// The page's notification scheduler (browser build only): a notification shows through the
// service worker's registration (`showNotification`), so it shows in a tab in the background
// too; tapping it brings the game's tab forward or opens the game (app/web/sw.js).
//
//   WebNotifications notifications(store, log, clock);
//   notifications.ShowMissed();  // once at start: those that fell due while the page was closed
//   notifications.Schedule({.id = 1, .delaySeconds = 1800, .title = "¡Regalo sorpresa!"});
//
// What a page cannot do: wake itself. Until it is due a notification waits in the settings store
// (KeptNotifications, as on the desktop) and on a timer of the page, which browsers still fire
// in a hidden tab, at least once a minute; a closed page shows it at its next start. The
// browser's permission is asked for when the game first schedules one in a run (after a gift's
// collection, never at load); refused or unavailable, nothing shows and one line says so.

#include "engine/platform/KeptNotifications.h"
#include "engine/platform/NotificationScheduler.h"

namespace engine {

class Clock;
class Log;
class SettingsStore;

class WebNotifications final : public NotificationScheduler {
public:
    // All references must outlive this; one lives at a time, since the page's timer calls it.
    WebNotifications(SettingsStore& store, Log& log, const Clock& clock);
    ~WebNotifications() override;
    WebNotifications(const WebNotifications&) = delete;
    WebNotifications& operator=(const WebNotifications&) = delete;

    void Schedule(const Notification& notification) override;
    // Shows the kept ones that are due, each once, and sets the page's timer for the next.
    void ShowMissed() { ShowDue(); }
    void ShowDue();
    // The browser's answer to the permission asked for.
    void Answered(bool granted);

private:
    void TellRefused(const char* why);

    KeptNotifications m_kept;
    Log& m_log;
    const Clock& m_clock;
    bool m_asked = false;
    bool m_toldRefused = false;
};

}  // namespace engine
