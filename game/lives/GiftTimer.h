#pragma once
// The rules of one free gift's timer: when it was last collected and how often, whether it is
// available, how long until it is, and a collection with its notification. FreeGiftController
// and FreeLifeController each keep one for the whole run; only their keys and message differ.
//
//   GiftTimer timer(keys::FREE_GIFTS_PICKED, keys::FREE_GIFT_TIME_STAMP, "¡Toca para reclamar tu regalo gratis!");
//   timer.initialization(4, 0, 0);
//   if (timer.checkFreeGiftsStatus() && timer.handleFreeGiftCollected()) { ... }
//
// Choices of our own:
// - The time left is counted between UTC instants, so a summer-time change does not move a gift
//   by an hour (the moment is still stored in the local binary form).
// - A moment key that holds no date reads as "never collected", with one warning naming the key
//   per damaged text; the next collection writes a good moment over it.
// - A count that would pass the largest int stays there.
// - A gift is never further off than its interval: a last collection ahead of the clock (one
//   turned back) is brought in to now, with one warning, and stored. Only the collection itself
//   still refuses a clock at or behind the stored moment.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/progress/Keys.h"

namespace engine {
class Engine;
}

namespace orbita {

class GiftTimer {
public:
    // 100-nanosecond ticks, the unit of the binary date form.
    using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    static constexpr std::string_view TITLE = "¡Regalo sorpresa!";
    static constexpr std::string_view TICKER_TEXT = "¡Reclama tu regalo gratis!";
    static constexpr std::string_view SMALL_ICON = "message";
    static constexpr std::string_view LARGE_ICON = "app_icon";

    GiftTimer(IntKey countKey, StringKey momentKey, std::string_view message);

    void initialization(int hrs, int mins, int secs);
    // The last collection plus the interval, minus now; negative once the gift is due.
    TimeSpan remainigTimeForFreeGift();
    bool checkFreeGiftsStatus();
    // False, storing and scheduling nothing, when the clock reads at or before the last collection.
    bool handleFreeGiftCollected();
    void receiveNotificationWhenFreeGift();

    std::int64_t TotalTimeInSeconds() const { return totalTimeInSeconds; }

private:
    // The last collection as UTC ticks; nullopt when never collected or the key is damaged.
    std::optional<std::int64_t> LastCollection(engine::Engine& engine);
    // Stores `now` as the last collection in place of `last`, ahead of it; returns `now`.
    std::int64_t BringIn(engine::Engine& engine, std::int64_t last, std::int64_t now);

    IntKey m_countKey;
    StringKey m_momentKey;
    std::string_view m_message;

    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    std::int64_t totalTimeInSeconds = 0;
    // The damaged text last warned about, so a check every second warns once.
    std::optional<std::string> m_warnedText;
};

}  // namespace orbita
