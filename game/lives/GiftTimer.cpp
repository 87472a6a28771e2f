/*
 * Works out when a gift is due from two stored entries, a count of collections and the moment of
 * the last one, plus the interval given to initialization. Queries read the entries afresh, and
 * the due moment itself is not stored. A collection updates both entries and then schedules a
 * notification one interval ahead. Reading the remaining time can also write: a stored moment
 * ahead of the clock is replaced by the present one.
 */
#include "game/lives/GiftTimer.h"

#include <charconv>
#include <limits>

#include "engine/platform/Clock.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {

// The interval's parts are summed in 32 bits, as the screens' fields are.
std::int64_t SumIn32Bits(int hrs, int mins, int secs) {
    // Unsigned arithmetic makes an oversized sum wrap instead of being undefined. 4 hours give
    // 14400, while 600000 hours are 2160000000 s, which comes out as -2134967296.
    const auto sum = static_cast<std::uint32_t>(hrs) * 3600u + static_cast<std::uint32_t>(mins) * 60u +
                     static_cast<std::uint32_t>(secs);
    return static_cast<std::int32_t>(sum);
}

// Accepts the text only when all of it is one number that fits 64 bits; "12x", an empty text and
// an overflowing number give no value.
std::optional<std::int64_t> ParseInteger(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

engine::Clock* ClockOf(engine::Engine& engine) { return engine.GetService<engine::Clock>(); }

}  // namespace

GiftTimer::GiftTimer(IntKey countKey, StringKey momentKey, std::string_view message)
    : m_countKey(countKey), m_momentKey(momentKey), m_message(message) {}

// A new interval also applies to a collection already made, since the due moment is computed at
// each query.
void GiftTimer::initialization(int hrs, int mins, int secs) {
    hours = hrs;
    minutes = mins;
    seconds = secs;
    totalTimeInSeconds = SumIn32Bits(hrs, mins, secs);
}

GiftTimer::TimeSpan GiftTimer::remainigTimeForFreeGift() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine || !ClockOf(*engine)) return TimeSpan::zero();
    std::optional<std::int64_t> last = LastCollection(*engine);
    if (!last) return TimeSpan::zero();
    const std::int64_t now = ClockOf(*engine)->UtcTicks();
    if (*last > now) last = BringIn(*engine, *last, now);
    // With a 4-hour interval and a collection 1 hour ago, 3 hours remain; 5 hours after it the
    // result is minus 1 hour. Callers therefore compare with zero or less, not with equality.
    const std::int64_t due = *last + totalTimeInSeconds * engine::Clock::TICKS_PER_SECOND;
    return TimeSpan(due - now);
}

// A collection ahead of the clock (one turned back) would put the gift further off than its
// interval; it counts from now instead, stored at once so that it warns once.
std::int64_t GiftTimer::BringIn(engine::Engine& engine, std::int64_t last, std::int64_t now) {
    // The caller has checked that last is greater than now, so this is not negative; a lead of
    // under one second is logged as 0.
    const std::int64_t ahead = (last - now) / engine::Clock::TICKS_PER_SECOND;
    engine.GetLog().Warning("GiftTimer: \"" + std::string(m_momentKey.name) + "\" lies " + std::to_string(ahead) +
                            " s ahead of the clock; the next gift is its interval away");
    // Stored in the same binary form that a collection writes, which LastCollection turns back
    // into ticks.
    Prefs::Set(Prefs::Current(), m_momentKey, std::to_string(engine::Clock::ToBinaryLocal(now)));
    return now;
}

bool GiftTimer::checkFreeGiftsStatus() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return false;
    // Before the first collection the gift is available at once, whatever the interval, and the
    // stored moment is not read, so its absence logs no warning.
    if (Prefs::Get(Prefs::Current(), m_countKey) <= 0) return true;
    return remainigTimeForFreeGift() <= TimeSpan::zero();
}

bool GiftTimer::handleFreeGiftCollected() {
    engine::Engine* engine = engine::Engine::Current();
    engine::Clock* clock = engine ? ClockOf(*engine) : nullptr;
    if (!clock) return false;
    engine::SettingsStore& store = Prefs::Current();
    // A first collection has no earlier one to compare with. A stored moment that cannot be read
    // does not block either; the collection replaces it below.
    if (Prefs::Get(store, m_countKey) >= 1) {
        // Only a clock set back to or behind the last collection is refused.
        if (const std::optional<std::int64_t> last = LastCollection(*engine); last && clock->UtcTicks() <= *last) {
            return false;
        }
    }
    // Both entries are needed: the count ends the first-gift case in checkFreeGiftsStatus, and the
    // moment starts the new interval.
    Prefs::Add(store, m_countKey, 1);
    Prefs::Set(store, m_momentKey, std::to_string(engine::Clock::ToBinaryLocal(clock->UtcTicks())));
    // With a new moment stored, an unreadable text found later is warned about again, even if it
    // equals the earlier one.
    m_warnedText.reset();
    receiveNotificationWhenFreeGift();
    return true;
}

void GiftTimer::receiveNotificationWhenFreeGift() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    // Drawn even without a scheduler, so a run draws the same numbers wherever it runs.
    const int id = engine->GetRandom().Range(0, std::numeric_limits<int>::max());
    auto* scheduler = engine->GetService<engine::NotificationScheduler>();
    if (!scheduler) return;
    // The delay is the whole interval, so this belongs right after the collection is stored;
    // called later, it would announce the gift after it is due.
    scheduler->Schedule({.id = id,
                         .delaySeconds = totalTimeInSeconds,
                         .title = std::string(TITLE),
                         .message = std::string(m_message),
                         .tickerText = std::string(TICKER_TEXT),
                         .sound = true,
                         .vibration = true,
                         .light = true,
                         .smallIcon = std::string(SMALL_ICON),
                         .smallIconColor = {0.0f, 0.0f, 0.7f, 1.0f},
                         .largeIcon = std::string(LARGE_ICON)});
}

// Gives the ticks of the last collection, or no value when the text is not a number or not a date.
// The countdown asks every second, so the warned text is remembered and logged once; an unset
// m_warnedText differs even from an empty text.
std::optional<std::int64_t> GiftTimer::LastCollection(engine::Engine& engine) {
    const std::string text = Prefs::Get(Prefs::Current(), m_momentKey);
    const std::optional<std::int64_t> binary = ParseInteger(text);
    std::optional<std::int64_t> ticks = binary ? engine::Clock::FromBinary(*binary) : std::nullopt;
    // The stored text itself stays out of the log: it may be anything at all.
    if (!ticks && m_warnedText != text) {
        engine.GetLog().Warning("GiftTimer: \"" + std::string(m_momentKey.name) +
                                "\" holds no date; read as never collected");
        m_warnedText = text;
    }
    return ticks;
}

}  // namespace orbita
