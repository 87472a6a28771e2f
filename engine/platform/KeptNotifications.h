#pragma once
// The notifications waiting to be shown, kept in the settings store until they are due, so that a
// start after the moment can still show them. The desktop's and the page's schedulers share it.
//
//   KeptNotifications kept(store, log);
//   kept.Add(KeptNotifications::Make(notification, KeptNotifications::NowSeconds(clock)));
//   for (const auto& due : kept.TakeDue(now)) Show(due);  // each one once
//
// The stored list is anyone's to edit, so it is read through the same checks as a write: a
// damaged entry, a repeat (same id and due moment) or one past the newest MAX_KEPT is dropped,
// with one warning for the lot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/NotificationScheduler.h"

namespace engine {

class Clock;
class Log;
class SettingsStore;

class KeptNotifications {
public:
    static constexpr const char* KEY = "notifications_pending";
    // At most this many wait at a time; the newest are kept.
    static constexpr std::size_t MAX_KEPT = 16;

    // One kept notification, as it is stored. Members carry {} so that designated initialisers
    // may leave any of them out.
    struct Entry {
        int id = 0;
        std::int64_t dueSeconds = 0;  // since 1970, UTC
        std::string title{};
        std::string message{};
        std::string icon{};
        bool sound = true;
        // Something outside the game (a desktop timer) took it in the boot `boot`; the page's
        // timer dies with the page, so the page never marks one.
        bool carried = false;
        std::string boot{};
    };

    // Both must outlive this.
    KeptNotifications(SettingsStore& store, Log& log) : m_store(store), m_log(log) {}

    // Now in whole seconds, within the due moments the store accepts.
    static std::int64_t NowSeconds(const Clock& clock);
    // The entry for a notification asked for at `nowSeconds`, due after its delay (0 or more).
    static Entry Make(const Notification& notification, std::int64_t nowSeconds);

    std::vector<Entry> Load() const;
    void Store(const std::vector<Entry>& entries);
    void Add(Entry entry);
    // The uncarried entries due by `nowSeconds`, oldest first, taken out of the store as they are
    // handed out, so that none is shown twice; the others stay.
    std::vector<Entry> TakeDue(std::int64_t nowSeconds);
    // The earliest due moment of the uncarried entries still to come; nullopt when none waits.
    std::optional<std::int64_t> NextDue() const;

private:
    SettingsStore& m_store;
    Log& m_log;
};

}  // namespace engine
