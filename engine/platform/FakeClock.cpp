/*
 * Holds a tick count that changes only through the setters, with seconds converted to ticks and
 * results clamped to the representable dates. SetUtcIso stores its value directly because
 * ParseIsoUtc yields only dates in range.
 */
#include "engine/platform/FakeClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Seconds to ticks, saturating so that no double can overflow the tick count.
std::int64_t SecondsToTicks(double seconds) {
    double ticks = std::round(seconds * static_cast<double>(Clock::TICKS_PER_SECOND));
    if (std::isnan(ticks)) return 0;
    // The limits are applied while the value is still a double, since casting one outside the
    // 64-bit range is undefined.
    if (ticks < -static_cast<double>(Clock::MAX_TICKS)) return -Clock::MAX_TICKS;
    return static_cast<std::int64_t>(std::min(ticks, static_cast<double>(Clock::MAX_TICKS)));
}

}  // namespace

FakeClock::FakeClock(std::int64_t utcTicks, int offsetMinutes, char separator)
    : m_offsetMinutes(offsetMinutes) {
    SetUtcTicks(utcTicks);
    SetDecimalSeparator(separator);
}

void FakeClock::SetUtcTicks(std::int64_t utcTicks) {
    m_ticks = std::clamp<std::int64_t>(utcTicks, 0, MAX_TICKS);
}

void FakeClock::SetUtcSeconds(double secondsSince1970) {
    SetUtcTicks(UNIX_EPOCH_TICKS + SecondsToTicks(secondsSince1970));
}

bool FakeClock::SetUtcIso(std::string_view iso) {
    std::optional<std::int64_t> ticks = ParseIsoUtc(iso);
    if (ticks) m_ticks = *ticks;
    return ticks.has_value();
}

// Both terms are at most MAX_TICKS in size, so the sum fits in 64 bits before SetUtcTicks clamps
// it.
void FakeClock::Advance(double seconds) { SetUtcTicks(m_ticks + SecondsToTicks(seconds)); }

void FakeClock::SetDecimalSeparator(char separator) { m_separator = separator == ',' ? ',' : '.'; }

}  // namespace engine
