/*
 * Converts between tick counts and their other forms: calendar text, the binary date form, seconds
 * since 1970 and decimal text. The members of Clock build on the few virtual readings a concrete
 * clock supplies, while the free functions are pure and work in UTC. Ticks are clamped to the
 * representable dates before they are split or marked, so the arithmetic after that sees no
 * negative or overlong value. Parsers answer nullopt on bad input instead of repairing it, and
 * number text is independent of the C locale because it goes through to_chars and from_chars.
 */
#include "engine/platform/Clock.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

constexpr std::int64_t TICKS_PER_DAY = 86'400 * Clock::TICKS_PER_SECOND;
// Days from 0001-01-01 to 1970-01-01, the epoch of std::chrono's calendar.
constexpr std::int64_t UNIX_EPOCH_DAYS = Clock::UNIX_EPOCH_TICKS / TICKS_PER_DAY;
constexpr std::uint64_t LOCAL_BIT = std::uint64_t{1} << 63;
// Bits 62 and 63 together. MAX_TICKS is below 2^62, so a valid tick count never touches them.
constexpr std::uint64_t KIND_BITS = std::uint64_t{3} << 62;

std::int64_t ClampTicks(std::int64_t ticks) { return std::clamp<std::int64_t>(ticks, 0, Clock::MAX_TICKS); }

// The result is clamped again, so an instant within one offset of either end of the range stops at
// that end: tick 0 shifted by -60 minutes stays 0.
std::int64_t ShiftByMinutes(std::int64_t ticks, int minutes) {
    return ClampTicks(ticks + minutes * Clock::TICKS_PER_MINUTE);
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // A value longer than the width is written whole. Without the max, the negative difference
    // would turn into a huge unsigned count of zeros.
    out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    out.append(digits, end);
}

struct Parts {
    std::chrono::year_month_day date;
    std::int64_t hour, minute, second, fraction;
};

Parts Split(std::int64_t utcTicks) {
    // Clamping first keeps the ticks non-negative, so the division below rounds down to the day
    // and the remainder is the time within it.
    std::int64_t ticks = ClampTicks(utcTicks);
    std::chrono::sys_days day{std::chrono::days{ticks / TICKS_PER_DAY - UNIX_EPOCH_DAYS}};
    std::int64_t inDay = ticks % TICKS_PER_DAY;
    std::int64_t seconds = inDay / Clock::TICKS_PER_SECOND;
    return {std::chrono::year_month_day{day}, seconds / 3600, seconds / 60 % 60, seconds % 60,
            inDay % Clock::TICKS_PER_SECOND};
}

// Reads exactly `width` digits at `pos`; -1 when any is not a digit.
int Digits(std::string_view text, std::size_t pos, std::size_t width) {
    int value = 0;
    // There is no bounds check here; ParseIsoUtc checks the text's length before it asks for
    // digits.
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

int Clock::OffsetMinutesAt(std::int64_t) const { return OffsetMinutes(); }

double Clock::UtcSecondsSince1970() const {
    // Whole seconds and fraction apart, so the fraction is not lost to the large part's rounding.
    std::int64_t sinceEpoch = UtcTicks() - UNIX_EPOCH_TICKS;
    // Before 1970 both parts are truncated toward zero and share the sign, so the sum still holds:
    // half a second before the epoch gives 0 and -5'000'000 ticks, hence -0.5.
    std::int64_t wholeSeconds = sinceEpoch / TICKS_PER_SECOND;
    std::int64_t restTicks = sinceEpoch % TICKS_PER_SECOND;
    return static_cast<double>(wholeSeconds) +
           static_cast<double>(restTicks) / static_cast<double>(TICKS_PER_SECOND);
}

std::int64_t Clock::LocalTicks() const {
    // One reading serves both the time and the offset lookup, so they cannot disagree when the
    // offset changes between two readings.
    std::int64_t utc = UtcTicks();
    return ShiftByMinutes(utc, OffsetMinutesAt(utc));
}

std::int64_t Clock::ToBinaryLocal(std::int64_t utcTicks) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ClampTicks(utcTicks)) | LOCAL_BIT);
}

std::optional<std::int64_t> Clock::FromBinary(std::int64_t binary) {
    auto bits = static_cast<std::uint64_t>(binary);
    if ((bits & LOCAL_BIT) != 0) {
        // Bit 62 is dropped along with the local mark, so a local form is accepted whether or not
        // it is set. Bit 62 without bit 63 is refused below.
        bits &= ~KIND_BITS;
    } else if ((bits & KIND_BITS) != 0) {
        return std::nullopt;
    }
    // The 62 bits left can hold numbers above MAX_TICKS, so the range needs its own check.
    if (bits > static_cast<std::uint64_t>(MAX_TICKS)) return std::nullopt;
    return static_cast<std::int64_t>(bits);
}

std::optional<std::int64_t> Clock::LocalTicksFromBinary(std::int64_t binary) const {
    std::optional<std::int64_t> utc = FromBinary(binary);
    if (!utc) return std::nullopt;
    // The offset is the one at the stored instant, not today's, so a summer date read in winter
    // keeps its summer hour.
    return ShiftByMinutes(*utc, OffsetMinutesAt(*utc));
}

std::string Clock::FormatDecimal(double value) const {
    char buffer[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3. With sign, point and
    // exponent the text stays far below 64 characters.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    for (char& c : text) {
        if (c == '.') {
            c = DecimalSeparator();
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::optional<double> Clock::ParseDecimal(std::string_view text) const {
    std::string plain(text);
    for (char& c : plain) {
        if (c == '.' || c == ',') {
            // On a comma clock "1.5" is refused rather than read as a number. A repeated separator
            // passes here, but "1,2,3" becomes "1.2.3", where from_chars stops early and the end
            // check below refuses it.
            if (c != DecimalSeparator()) return std::nullopt;
            c = '.';
        }
    }
    double value = 0;
    const char* last = plain.data() + plain.size();
    auto [end, error] = std::from_chars(plain.data(), last, value, std::chars_format::general);
    // from_chars itself accepts "inf" and "nan", which is why finiteness is tested. A number too
    // large for a double, such as 1E+999, comes back as an error.
    if (plain.empty() || error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatIsoUtc(std::int64_t utcTicks) {
    Parts p = Split(utcTicks);
    std::string text;
    AppendPadded(text, static_cast<int>(p.date.year()), 4);
    text += '-';
    AppendPadded(text, static_cast<unsigned>(p.date.month()), 2);
    text += '-';
    AppendPadded(text, static_cast<unsigned>(p.date.day()), 2);
    text += 'T';
    AppendPadded(text, p.hour, 2);
    text += ':';
    AppendPadded(text, p.minute, 2);
    text += ':';
    AppendPadded(text, p.second, 2);
    if (p.fraction != 0) {
        std::string digits;
        // Padding to seven digits keeps the leading zeros that give the fraction its value:
        // 500'000 ticks become "0500000", then ".05" once the trailing zeros are cut.
        AppendPadded(digits, p.fraction, 7);
        text += '.';
        text += digits.substr(0, digits.find_last_not_of('0') + 1);
    }
    text += 'Z';
    return text;
}

std::optional<std::int64_t> ParseIsoUtc(std::string_view text) {
    constexpr std::size_t WHOLE = 19;  // "YYYY-MM-DDTHH:MM:SS"
    // This length check must come first, because the marks and digits below are read at fixed
    // positions.
    if (text.size() < WHOLE + 1 || text.back() != 'Z') return std::nullopt;
    for (auto [pos, mark] : {std::pair{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}}) {
        if (text[static_cast<std::size_t>(pos)] != mark) return std::nullopt;
    }
    int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // The -1 that Digits gives for a non-digit falls below each of these lower limits, so it needs
    // no test of its own. A leap second written as 60 is refused.
    if (year < 1 || month < 1 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year{year},
                                     std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
    // Catches days the month does not have, such as 2027-02-29.
    if (!date.ok()) return std::nullopt;
    std::int64_t fraction = 0;
    std::size_t tail = text.size() - WHOLE - 1;  // between the seconds and the 'Z'
    if (tail > 0) {
        // The tail includes the point: ".25" has a tail of 3 and 2 digits, and 25 is then
        // multiplied by ten five times to give 2'500'000 ticks.
        std::size_t digits = tail - 1;
        if (text[WHOLE] != '.' || digits < 1 || digits > 7) return std::nullopt;
        int value = Digits(text, WHOLE + 1, digits);
        if (value < 0) return std::nullopt;
        fraction = value;
        for (std::size_t i = digits; i < 7; ++i) fraction *= 10;
    }
    std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count() + UNIX_EPOCH_DAYS;
    return days * TICKS_PER_DAY + ((hour * 60 + minute) * 60 + second) * Clock::TICKS_PER_SECOND + fraction;
}

std::string UtcStampForFileName(std::int64_t utcTicks) {
    // Cutting to the whole second keeps FormatIsoUtc from adding a fraction, so each stamp has the
    // same length and sorts as text.
    std::string iso = FormatIsoUtc(utcTicks - utcTicks % Clock::TICKS_PER_SECOND);
    std::string stamp;
    for (char c : iso) {
        if (c != '-' && c != ':') stamp += c;
    }
    return stamp;
}

}  // namespace engine
