#pragma once
// A clock that tests and scripted runs set by hand: it stands still until told to move, and
// can be turned back. Its zone has one fixed offset.
//
//     FakeClock clock;
//     clock.SetUtcIso("2027-01-01T10:00:00Z");
//     clock.Advance(1800);  // half an hour later

#include "engine/platform/Clock.h"

namespace engine {

class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t utcTicks = UNIX_EPOCH_TICKS, int offsetMinutes = 0, char separator = '.');

    std::int64_t UtcTicks() const override { return m_ticks; }
    int OffsetMinutes() const override { return m_offsetMinutes; }
    char DecimalSeparator() const override { return m_separator; }

    void SetUtcTicks(std::int64_t utcTicks);
    void SetUtcSeconds(double secondsSince1970);
    // False, leaving the clock as it was, when the text is not "YYYY-MM-DDTHH:MM:SS[.f]Z".
    bool SetUtcIso(std::string_view iso);
    // A negative span turns the clock back.
    void Advance(double seconds);
    void SetOffsetMinutes(int minutes) { m_offsetMinutes = minutes; }
    // ',' gives a comma separator; any other character gives '.'.
    void SetDecimalSeparator(char separator);

private:
    std::int64_t m_ticks = UNIX_EPOCH_TICKS;
    int m_offsetMinutes = 0;
    char m_separator = '.';
};

}  // namespace engine
