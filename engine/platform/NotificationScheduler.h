#pragma once
// The local-notification scheduler: a notification asked for now shows after its delay, whether
// or not the game still runs then. The game never cancels one. The app plugs one in as an engine
// service (RecordingNotifications headless and in tests, DesktopNotifications on the desktop).
//
//   if (auto* notifications = engine.GetService<NotificationScheduler>()) {
//       notifications->Schedule({.id = 7, .delaySeconds = 7200, .title = "¡Regalo sorpresa!"});
//   }

#include <cstdint>
#include <string>

namespace engine {

struct NotificationColor {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    bool operator==(const NotificationColor&) const = default;
};

// Members carry {} so that designated initialisers may leave any of them out.
struct Notification {
    int id = 0;
    // Seconds from now; 0 or less shows it at once.
    std::int64_t delaySeconds = 0;
    std::string title{};
    std::string message{};
    // A phone shows this in its status bar as the notification arrives.
    std::string tickerText{};
    bool sound = true;
    bool vibration = true;
    bool light = true;
    // A name the scheduler knows ("message" is its built-in one), and the app's image resource.
    std::string smallIcon{};
    NotificationColor smallIconColor{};
    std::string largeIcon{};

    bool operator==(const Notification&) const = default;
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual void Schedule(const Notification& notification) = 0;
};

}  // namespace engine
