#pragma once
// The one way the game reads the date and time and writes numbers as text. Real play uses
// SystemClock; tests use FakeClock, which they set, advance and turn back.
//
//     double now = clock.UtcSecondsSince1970();
//     store.SetString("lastTime", clock.FormatDecimal(now));
//     std::optional<double> back = clock.ParseDecimal(store.GetString("lastTime"));

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Clock {
public:
    // Ticks are 100 ns since 0001-01-01T00:00:00Z, the unit of the 64-bit binary date form.
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
    // The last tick of 9999-12-31; later instants have no date form.
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;

    virtual ~Clock() = default;

    virtual std::int64_t UtcTicks() const = 0;
    // Local time minus UTC, now.
    virtual int OffsetMinutes() const = 0;
    // The offset that was or will be in force at an instant; a zone without summer time
    // has the same offset at every instant.
    virtual int OffsetMinutesAt(std::int64_t utcTicks) const;
    // '.' or ',' as the user's number format says.
    virtual char DecimalSeparator() const = 0;

    double UtcSecondsSince1970() const;
    std::int64_t LocalTicks() const;

    // The local form: bits 0-61 hold the UTC instant, bit 63 marks local time, so the
    // number is negative. Out-of-range ticks are clamped to the representable dates.
    static std::int64_t ToBinaryLocal(std::int64_t utcTicks);
    // UTC ticks from the local form or from plain ticks (bits 62 and 63 clear); nullopt for
    // any other form or an instant past MAX_TICKS.
    static std::optional<std::int64_t> FromBinary(std::int64_t binary);
    // The instant of a binary date as a local date-time of the current zone.
    std::optional<std::int64_t> LocalTicksFromBinary(std::int64_t binary) const;

    // General form with at most 15 significant digits (as C's "%.15G") and this clock's
    // separator: 1800 -> "1800", 0.1 -> "0.1", 1e20 -> "1E+20".
    std::string FormatDecimal(double value) const;
    // Reads what FormatDecimal writes, with the same separator. A text with the other
    // separator, trailing characters, a '+' sign, "nan" or "inf" is rejected.
    std::optional<double> ParseDecimal(std::string_view text) const;
};

// "2027-01-01T10:00:00Z", with up to seven fraction digits when the instant has a fraction.
std::string FormatIsoUtc(std::int64_t utcTicks);
// Exactly "YYYY-MM-DDTHH:MM:SS[.f{1,7}]Z" with a real calendar date; nullopt otherwise.
std::optional<std::int64_t> ParseIsoUtc(std::string_view text);
// "20270101T100000Z": sortable, and safe in a file name on every file system.
std::string UtcStampForFileName(std::int64_t utcTicks);

}  // namespace engine
