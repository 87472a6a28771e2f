/*
 * Gives UTC ticks and zone offsets from the system, and a decimal separator read once at
 * construction.
 */
#include "engine/platform/SystemClock.h"

#include <langinfo.h>
#include <locale.h>
#include <chrono>
#include <ctime>

namespace engine {

namespace {

char UserDecimalSeparator() {
    // A private locale object, so the global C locale (and every printf) stays "C".
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    // Fails when the environment names a locale the system lacks; a point is used then, as for any
    // separator other than a comma.
    if (user == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    char separator = (radix != nullptr && radix[0] == ',') ? ',' : '.';
    freelocale(user);
    return separator;
}

}  // namespace

SystemClock::SystemClock() : m_separator(UserDecimalSeparator()) {
    // localtime_r need not read TZ itself.
    tzset();
}

std::int64_t SystemClock::UtcTicks() const {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>;
    auto sinceEpoch = std::chrono::floor<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return sinceEpoch.count() + UNIX_EPOCH_TICKS;
}

int SystemClock::OffsetMinutes() const { return OffsetMinutesAt(UtcTicks()); }

int SystemClock::OffsetMinutesAt(std::int64_t utcTicks) const {
    std::int64_t sinceEpoch = utcTicks - UNIX_EPOCH_TICKS;
    // Division truncates toward zero, so a time before 1970 with a part second needs one less: -1
    // tick gives 0 - 1 = -1, the second it lies in.
    std::int64_t seconds = sinceEpoch / TICKS_PER_SECOND - (sinceEpoch % TICKS_PER_SECOND < 0 ? 1 : 0);
    auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return 0;
    // Seconds east of UTC become minutes: 19800 gives 330.
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace engine
