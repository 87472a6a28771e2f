/*
 * Turns members of a JSON script step into checked C++ values. Each reader looks its member up,
 * checks the JSON type, then the range, and writes its output only after every check has passed,
 * so a failed read leaves the caller's value as it was. The numeric readers share one range check
 * and its messages, while cells have a 32-bit test of their own. Integers are brought into the
 * signed 64-bit range before they are compared.
 */
#include "app/StepFields.h"

#include <limits>
#include <sstream>

namespace orbita::app {

namespace {

std::string Quoted(const char* member) { return std::string("\"") + member + "\""; }

template <class T>
std::string NumberText(T v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

// The value is known to be a number; the check is written so that it holds no NaN.
template <class T>
bool WithinLimits(const char* member, T v, const Limits<T>& limits, std::string& error) {
    if (v >= limits.min && v <= limits.max) return true;
    // Too low is asked as "not at or above min", so a NaN, which fails both comparisons, gets the
    // lower limit's message rather than "at most".
    if (limits.outside) {
        error = Quoted(member) + " " + limits.outside;
    } else if (!(v >= limits.min)) {
        error = Quoted(member) + (limits.min == 0 ? std::string(" must not be negative")
                                                  : " must be at least " + NumberText(limits.min));
    } else {
        error = Quoted(member) + " must be at most " + NumberText(limits.max);
    }
    return false;
}

// JSON integers reach 2^64 - 1; those past the signed range are past every limit here.
std::int64_t AsInt64(const nlohmann::json& v) {
    // A plain conversion would wrap: 2^64 - 1 would become -1 and could pass for a small value
    // within the limits.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return v.get<std::int64_t>();
}

// Asked before get<int>, which would cut 4294967296 (2^32) down to 0 and so name a real column or
// row.
bool FitsInt32(const nlohmann::json& v) {
    const std::int64_t i = AsInt64(v);
    return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool ReadText(const nlohmann::json& step, const char* member, const char* what, std::string& out, std::string& error) {
    const auto it = step.find(member);
    if (it == step.end() || !it->is_string()) {
        error = Quoted(member) + " must be " + what;
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadInteger(const nlohmann::json& step, const char* member, const char* what, Limits<std::int64_t> limits,
                 std::int64_t& out, std::string& error) {
    const auto it = step.find(member);
    // The JSON type decides, not the value: 5.0 is parsed as a floating-point number and is
    // refused, while 5 is taken.
    if (it == step.end() || !it->is_number_integer()) {
        error = Quoted(member) + " must be " + what;
        return false;
    }
    const std::int64_t v = AsInt64(*it);
    if (!WithinLimits(member, v, limits, error)) return false;
    out = v;
    return true;
}

bool ReadNumber(const nlohmann::json& step, const char* member, const char* what, Limits<double> limits, double& out,
                std::string& error) {
    const auto it = step.find(member);
    if (it == step.end() || !it->is_number()) {
        error = Quoted(member) + " must be " + what;
        return false;
    }
    const double v = it->get<double>();
    if (!WithinLimits(member, v, limits, error)) return false;
    out = v;
    return true;
}

bool ReadCell(const nlohmann::json& step, const char* member, int& x, int& y, std::string& error) {
    const auto it = step.find(member);
    if (it == step.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer()) {
        error = Quoted(member) + " must be a cell [x, y]";
        return false;
    }
    if (!FitsInt32((*it)[0]) || !FitsInt32((*it)[1])) {
        error = Quoted(member) + " " + it->dump() + " is outside any board";
        return false;
    }
    x = (*it)[0].get<int>();
    y = (*it)[1].get<int>();
    return true;
}

}  // namespace orbita::app
