/*
 * Exercises the clock layer from both sides: conversions between ticks, text and a stored binary
 * form, and the two clocks that supply the current time. A tick is 100 ns counted from
 * 0001-01-01T00:00:00Z, and the cases are anchored on one known instant, so expected values can be
 * worked out by hand. FakeClock carries its own time, zone offset and decimal separator, which
 * keeps its cases independent of the machine. SystemClock takes zone and number format from the
 * environment, so its case sets variables in a scope and builds the clock inside it.
 */
#include <locale.h>
#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/SystemClock.h"
#include "tests/engine/platform/ScopedEnv.h"

namespace engine {
namespace {

// Ten million ticks, as the ISO cases show: a fraction of .0000001 moves the instant by exactly
// one tick.
constexpr std::int64_t SECOND = Clock::TICKS_PER_SECOND;
// 2027-01-01T10:00:00Z.
constexpr std::int64_t NEW_YEAR_2027 = 639'343'944'000'000'000;

TEST(ClockBinaryForm, LocalFormIsNegativeAndRoundTrips) {
    for (std::int64_t ticks :
         {std::int64_t{0}, std::int64_t{1}, Clock::UNIX_EPOCH_TICKS, NEW_YEAR_2027, Clock::MAX_TICKS}) {
        SCOPED_TRACE(ticks);
        // The local form is the tick count with the sign bit set. For the 2027 instant that is
        // 639343944000000000 - 9223372036854775808 = -8584028092854775808, and even ticks 0 become
        // negative.
        std::int64_t binary = Clock::ToBinaryLocal(ticks);
        EXPECT_LT(binary, 0);
        EXPECT_EQ(Clock::FromBinary(binary), ticks);
        EXPECT_EQ(Clock::FromBinary(ticks), ticks) << "plain ticks are an instant too";
    }
    // The text the game stores for this moment, fixed by the date form itself.
    EXPECT_EQ(std::to_string(Clock::ToBinaryLocal(NEW_YEAR_2027)), "-8584028092854775808");
}

TEST(ClockBinaryForm, OtherFormsAndOutOfRangeInstantsAreRejected) {
    // MAX_TICKS lies below 2^62, so no valid instant has this bit set and a value that carries it
    // must be some other form.
    constexpr std::int64_t BIT_62 = std::int64_t{1} << 62;
    // The upper bound is checked with the sign bit clear and with it set: MAX_TICKS + 1 is refused
    // as plain ticks and again as the local form.
    for (std::int64_t binary :
         {NEW_YEAR_2027 | BIT_62, Clock::MAX_TICKS + 1, std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min() | (Clock::MAX_TICKS + 1)}) {
        EXPECT_EQ(Clock::FromBinary(binary), std::nullopt) << binary;
    }
}

TEST(ClockBinaryForm, ReadingBackGivesTheDateTimeOfTheCurrentZone) {
    std::int64_t binary = Clock::ToBinaryLocal(NEW_YEAR_2027);
    // The binary form holds the instant, not the wall time, so one stored value reads differently
    // per zone: with offset 120 the 10:00 instant reads as 12:00, with -300 as 05:00. An offset
    // such as 345 shows that whole hours are not assumed.
    for (int offset : {0, 120, -300, 345}) {
        FakeClock clock(NEW_YEAR_2027, offset);
        EXPECT_EQ(clock.LocalTicksFromBinary(binary), NEW_YEAR_2027 + offset * Clock::TICKS_PER_MINUTE)
            << offset;
    }
}

TEST(FakeClock, IsSetAdvancedAndTurnedBack) {
    FakeClock clock(NEW_YEAR_2027);
    EXPECT_EQ(clock.UtcSecondsSince1970(), 1798797600.0);

    // Fractions of a second count: 10:00:00 plus 1800.5 s is 10:30:00.5, and the negative step of
    // two hours below keeps the half second.
    clock.Advance(1800.5);
    EXPECT_EQ(FormatIsoUtc(clock.UtcTicks()), "2027-01-01T10:30:00.5Z");
    clock.Advance(-7200);
    EXPECT_EQ(FormatIsoUtc(clock.UtcTicks()), "2027-01-01T08:30:00.5Z");

    ASSERT_TRUE(clock.SetUtcIso("2026-12-31T23:00:00Z"));
    EXPECT_FALSE(clock.SetUtcIso("yesterday"));
    EXPECT_EQ(FormatIsoUtc(clock.UtcTicks()), "2026-12-31T23:00:00Z") << "a rejected text leaves the time";

    // Local ticks are the UTC ticks plus the offset, so 23:00 plus 90 minutes crosses into the
    // next day and year. FormatIsoUtc still ends the text in Z, because it merely spells out the
    // ticks it is given.
    clock.SetOffsetMinutes(90);
    EXPECT_EQ(FormatIsoUtc(clock.LocalTicks()), "2027-01-01T00:30:00Z");
    EXPECT_EQ(clock.OffsetMinutesAt(0), 90);

    // A quarter of a second is exact in binary, so the value survives the trip through ticks and
    // can be compared for equality.
    clock.SetUtcSeconds(1767261600.25);
    EXPECT_EQ(clock.UtcSecondsSince1970(), 1767261600.25);
    clock.SetUtcSeconds(0);
    EXPECT_EQ(clock.UtcTicks(), Clock::UNIX_EPOCH_TICKS);

    // 1e300 seconds fits no 64-bit tick count, so the step has to be clamped rather than
    // converted; the result stays at 0 instead of wrapping.
    clock.Advance(-1e300);
    EXPECT_EQ(clock.UtcTicks(), 0) << "time stops at the first representable instant";
}

struct DecimalCase {
    double value;
    char separator;
    const char* text;
};

TEST(ClockDecimalText, WritesTheGeneralFormWithFifteenDigits) {
    // Up to 15 significant digits are written plainly. The 16-digit 1234567890123456 is rounded to
    // 15 and takes an exponent, 1.23456789012346E+15, with a capital E, a sign and at least two
    // exponent digits, as in 1E-05.
    const DecimalCase cases[] = {
        {1800, '.', "1800"},
        {1767261600.5, '.', "1767261600.5"},
        {1767261600.5, ',', "1767261600,5"},
        {0.1, '.', "0.1"},
        {0.1, ',', "0,1"},
        {-2.5, '.', "-2.5"},
        {0, '.', "0"},
        {1.0 / 3.0, '.', "0.333333333333333"},
        {123456789012345.0, '.', "123456789012345"},
        {1234567890123456.0, ',', "1,23456789012346E+15"},
        {1e20, '.', "1E+20"},
        {1e-5, '.', "1E-05"},
    };
    for (const DecimalCase& c : cases) {
        FakeClock clock(0, 0, c.separator);
        EXPECT_EQ(clock.FormatDecimal(c.value), c.text);
        std::optional<double> back = clock.ParseDecimal(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        // Text is compared, not the number: 1/3 is cut to 15 digits, so the value read back
        // differs slightly from the original yet must give the same text again.
        EXPECT_EQ(clock.FormatDecimal(*back), c.text) << "text read back is written the same";
    }
}

TEST(ClockDecimalText, ReadsOnlyTextOfItsOwnNumberFormat) {
    struct ParseCase {
        char separator;
        const char* text;
        std::optional<double> value;
    };
    // The separator of the other format is refused, not skipped, so "1,5" can't turn into 15 or 1.
    // Leading blanks, a plus sign and the words nan and inf, which the C library's strtod takes,
    // are refused too, and 1e999 lies beyond the largest double.
    const ParseCase cases[] = {
        {'.', "1.5", 1.5},           {',', "1,5", 1.5},
        {'.', "1,5", std::nullopt},  {',', "1.5", std::nullopt},
        {'.', "-3", -3.0},           {'.', "0", 0.0},
        {'.', "1E+20", 1e20},        {',', "1,5E-05", 1.5e-5},
        {'.', "", std::nullopt},     {'.', "1.5x", std::nullopt},
        {'.', " 1.5", std::nullopt}, {'.', "+1", std::nullopt},
        {'.', "nan", std::nullopt},  {'.', "inf", std::nullopt},
        {'.', "-INF", std::nullopt}, {'.', "1e999", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        FakeClock clock(0, 0, c.separator);
        EXPECT_EQ(clock.ParseDecimal(c.text), c.value) << '"' << c.text << "\" with '" << c.separator << "'";
    }
}

TEST(ClockIsoText, ParsesExactlyTheUtcFormAndWritesItBack) {
    struct Accepted {
        const char* text;
        std::int64_t ticks;
    };
    const Accepted accepted[] = {
        {"2027-01-01T10:00:00Z", NEW_YEAR_2027},
        {"2027-01-01T10:00:00.5Z", NEW_YEAR_2027 + SECOND / 2},
        {"2027-01-01T10:00:00.0000001Z", NEW_YEAR_2027 + 1},
        {"1970-01-01T00:00:00Z", Clock::UNIX_EPOCH_TICKS},
        {"0001-01-01T00:00:00Z", 0},
        {"9999-12-31T23:59:59.9999999Z", Clock::MAX_TICKS},
    };
    for (const Accepted& a : accepted) {
        EXPECT_EQ(ParseIsoUtc(a.text), a.ticks) << a.text;
        // Trailing zeros of the fraction are left out, and a whole second gets no point at all, so
        // half a second is written as .5 and each text here comes back unchanged.
        EXPECT_EQ(FormatIsoUtc(a.ticks), a.text);
    }
    EXPECT_EQ(ParseIsoUtc("2024-02-29T23:59:59Z").has_value(), true) << "a leap day";
    // The file name stamp has no dashes or colons and drops the fraction: 10:00:00.5 becomes
    // 100000.
    EXPECT_EQ(UtcStampForFileName(NEW_YEAR_2027 + SECOND / 2), "20270101T100000Z");

    // Near misses of the format and of the calendar: 2027 is no leap year, hour 24 and second 60
    // are refused, a point needs digits after it, and an eighth fraction digit would be finer than
    // a tick.
    for (const char* text : {"2027-01-01T10:00:00", "2027-01-01T10:00:00z", "2027-01-01 10:00:00Z",
                             "2027-01-01T10:00:00+00:00", "2027-02-29T10:00:00Z", "2027-13-01T10:00:00Z",
                             "2027-00-10T10:00:00Z", "2027-01-01T24:00:00Z", "2027-01-01T10:60:00Z",
                             "2027-01-01T10:00:60Z", "2027-01-01T10:00:00.Z", "2027-01-01T10:00:00.12345678Z",
                             "0000-01-01T00:00:00Z", "2027-1-01T10:00:00Z", "+027-01-01T10:00:00Z", ""}) {
        EXPECT_EQ(ParseIsoUtc(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(SystemClock, ReadsTheSystemTimeZoneAndNumberFormat) {
    {
        // POSIX counts offsets westward, so CET-1 means one hour ahead of UTC. Summer time runs
        // from the last Sunday of March to the last Sunday of October, hence 60 minutes in January
        // and 120 in July.
        test::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        SystemClock clock;
        EXPECT_EQ(clock.OffsetMinutesAt(*ParseIsoUtc("2027-01-15T12:00:00Z")), 60);
        EXPECT_EQ(clock.OffsetMinutesAt(*ParseIsoUtc("2027-07-15T12:00:00Z")), 120) << "summer time";
        EXPECT_NEAR(clock.UtcSecondsSince1970(), static_cast<double>(std::time(nullptr)), 5.0);
    }
    // The C library holds on to the zone it last read, so TZ is read again once the scope above
    // has ended; later cases would otherwise run in the test's zone.
    tzset();

    for (auto [name, separator] : {std::pair{"C", '.'}, {"es_ES.UTF-8", ','}, {"de_DE.UTF-8", ','}}) {
        // newlocale returns null for a locale the machine lacks, which makes this a probe that
        // leaves the process locale alone.
        locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (probe == static_cast<locale_t>(nullptr)) continue;  // not installed here
        freelocale(probe);
        // LC_ALL outranks LC_NUMERIC and LANG, so the name under test decides whatever else the
        // environment sets.
        test::ScopedEnv all("LC_ALL", name);
        EXPECT_EQ(SystemClock().DecimalSeparator(), separator) << name;
        // With a null name setlocale only reports the current locale. Had the clock switched it to
        // find the separator, number formatting in the whole process would change with it.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "the process locale stays as it was";
    }
}

}  // namespace
}  // namespace engine
