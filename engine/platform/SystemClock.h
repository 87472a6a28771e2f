#pragma once
// The real clock: the system's UTC time, the zone of the TZ setting (or /etc/localtime) and
// the decimal separator of the user's LC_NUMERIC, read without touching the process's locale.

#include "engine/platform/Clock.h"

namespace engine {

class SystemClock final : public Clock {
public:
    // Reads the zone setting and the number format once; they stay for the whole run.
    SystemClock();

    std::int64_t UtcTicks() const override;
    int OffsetMinutes() const override;
    int OffsetMinutesAt(std::int64_t utcTicks) const override;
    char DecimalSeparator() const override { return m_separator; }

private:
    char m_separator = '.';
};

}  // namespace engine
