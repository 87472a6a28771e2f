/*
 * Puts a scheduled notification into m_kept first, then shows the due ones through the service
 * worker once the browser permits it. Schedule, the permission's answer and the page's timer lead
 * to ShowDue, which takes what is due and sets the timer for the next. JavaScript calls back
 * through the two exported C functions at the end, which reach the object through g_current; the
 * constructor sets that pointer and the destructor clears it.
 */
#include "engine/platform/WebNotifications.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"

namespace engine {

namespace {

WebNotifications* g_current = nullptr;

// A hidden tab's timers fire at most once a minute; no need to look more often.
constexpr double LONGEST_WAIT_MS = 60000;

// The numbers are those orbita_notification_permission returns; the two must change together.
enum Permission { ASK = 0, GRANTED = 1, DENIED = 2, UNAVAILABLE = 3 };

// clang-format off
EM_JS(int, orbita_notification_permission, (), {
    if (typeof Notification === "undefined" || !("serviceWorker" in navigator)) return 3;
    return Notification.permission === "granted" ? 1 : Notification.permission === "denied" ? 2 : 0;
});
EM_JS(void, orbita_notification_ask, (), {
    Promise.resolve(Notification.requestPermission()).then(
        (answer) => _orbita_notifications_answered(answer === "granted" ? 1 : 0),
        () => _orbita_notifications_answered(0));
});
// The C strings are copied out before the promise is awaited, since the caller's buffers may be
// gone when it resolves.
EM_JS(void, orbita_notification_show, (const char* title, const char* body, const char* tag, bool sound), {
    const heading = UTF8ToString(title);
    const icon = document.querySelector('link[rel="icon"]');
    const options = { body: UTF8ToString(body), tag: UTF8ToString(tag), lang: "es", silent: !sound,
                      icon: icon ? icon.href : undefined };
    navigator.serviceWorker.ready.then((registration) => registration.showNotification(heading, options))
        .catch((e) => err("Notifications: not shown: " + e.message));
});
EM_JS(void, orbita_notification_wait, (double ms), {
    clearTimeout(Module.orbitaNotificationTimer);
    Module.orbitaNotificationTimer = ms < 0 ? undefined : setTimeout(() => _orbita_notifications_due(), ms);
});
// clang-format on

}  // namespace

WebNotifications::WebNotifications(SettingsStore& store, Log& log, const Clock& clock)
    : m_kept(store, log), m_log(log), m_clock(clock) {
    g_current = this;
}

WebNotifications::~WebNotifications() {
    // Stops the timer; a permission answer that comes later finds g_current null and does nothing.
    orbita_notification_wait(-1);
    g_current = nullptr;
}

void WebNotifications::Schedule(const Notification& notification) {
    m_kept.Add(KeptNotifications::Make(notification, KeptNotifications::NowSeconds(m_clock)));
    const int permission = orbita_notification_permission();
    if (permission == UNAVAILABLE) return TellRefused("this browser shows none");
    if (permission == DENIED) return TellRefused("the browser's permission is refused");
    // Asked once a run, and only now: a page that asks at load is refused by habit.
    if (!m_asked) {
        m_asked = true;
        orbita_notification_ask();
        return;
    }
    // The timer must be set anew here, as this notification may be due before the one the timer
    // waits for.
    if (permission == GRANTED) ShowDue();
}

void WebNotifications::Answered(bool granted) {
    if (!granted) return TellRefused("the browser's permission is refused");
    ShowDue();
}

void WebNotifications::ShowDue() {
    // Read anew each time, as the user can withdraw it; returning before TakeDue leaves the kept
    // ones in place.
    if (orbita_notification_permission() != GRANTED) return;
    const std::int64_t now = KeptNotifications::NowSeconds(m_clock);
    for (const KeptNotifications::Entry& due : m_kept.TakeDue(now)) {
        // A tag per notification: a second tab showing the same one replaces it.
        const std::string tag = "orbita-" + std::to_string(due.id) + "-" + std::to_string(due.dueSeconds);
        orbita_notification_show(due.title.c_str(), due.message.c_str(), tag.c_str(), due.sound);
    }
    const std::optional<std::int64_t> next = m_kept.NextDue();
    // A notification due in 1800 s gives 1800000 ms, cut to 60000, so the timer fires early and is
    // set again until the time comes; one already overdue gives 0, and none left gives -1, which
    // clears the timer.
    orbita_notification_wait(next ? std::clamp(static_cast<double>(*next - now) * 1000, 0.0, LONGEST_WAIT_MS) : -1);
}

void WebNotifications::TellRefused(const char* why) {
    if (m_toldRefused) return;
    m_toldRefused = true;
    m_log.Line(std::string("Notifications: ") + why + "; they are kept, not shown");
}

}  // namespace engine

// The page's timer and the permission's answer call back here.
extern "C" EMSCRIPTEN_KEEPALIVE void orbita_notifications_due() {
    if (engine::g_current) engine::g_current->ShowDue();
}

extern "C" EMSCRIPTEN_KEEPALIVE void orbita_notifications_answered(int granted) {
    if (engine::g_current) engine::g_current->Answered(granted != 0);
}
