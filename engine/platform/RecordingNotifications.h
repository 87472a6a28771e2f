#pragma once
// A notification scheduler that only records what it was asked, for tests and the headless
// runner, which must never put a notification on the desktop of whoever runs it.
//
//   RecordingNotifications notifications;
//   engine.SetService<NotificationScheduler>(&notifications);
//   ...
//   for (const Notification& n : notifications.TakeNew()) { ... }

#include <vector>

#include "engine/platform/NotificationScheduler.h"

namespace engine {

class RecordingNotifications final : public NotificationScheduler {
public:
    void Schedule(const Notification& notification) override { m_scheduled.push_back(notification); }

    const std::vector<Notification>& Scheduled() const { return m_scheduled; }
    // The notifications scheduled since the last TakeNew; the runner's dump uses this.
    std::vector<Notification> TakeNew() {
        std::vector<Notification> fresh(m_scheduled.begin() + static_cast<std::ptrdiff_t>(m_taken), m_scheduled.end());
        m_taken = m_scheduled.size();
        return fresh;
    }

private:
    std::vector<Notification> m_scheduled;
    std::size_t m_taken = 0;
};

}  // namespace engine
