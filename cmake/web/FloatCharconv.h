#pragma once
// Emscripten 3.1's C++ library has std::to_chars and std::from_chars for integers only. The
// browser build includes this before every file, so that the float forms the game uses exist
// there too, on top of the C library's printf and strtod (whose locale in the browser is
// always "C"). The desktop never sees this file.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

namespace orbita_charconv {

inline to_chars_result Print(char* first, char* last, const char* format, int precision, double value) {
    const int size = std::snprintf(nullptr, 0, format, precision, value);
    if (size < 0 || size > last - first) return {last, errc::value_too_large};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    std::memcpy(first, text.data(), static_cast<std::size_t>(size));
    return {first + size, errc{}};
}

// The fewest digits that read back as the same value, as the standard's shortest form.
template <typename T>
to_chars_result Shortest(char* first, char* last, T value, const char* format, int from) {
    if (!std::isfinite(value)) return Print(first, last, "%.*g", 0, static_cast<double>(value));
    char probe[512];
    for (int precision = from; precision <= 40; ++precision) {
        const int size = std::snprintf(probe, sizeof probe, format, precision, static_cast<double>(value));
        if (size > 0 && static_cast<std::size_t>(size) < sizeof probe &&
            static_cast<T>(std::strtod(probe, nullptr)) == value) {
            return Print(first, last, format, precision, static_cast<double>(value));
        }
    }
    return Print(first, last, format, 17, static_cast<double>(value));
}

template <typename T>
to_chars_result Format(char* first, char* last, T value, chars_format format) {
    if (format == chars_format::fixed) return Shortest(first, last, value, "%.*f", 0);
    if (format == chars_format::scientific) return Shortest(first, last, value, "%.*e", 0);
    return Shortest(first, last, value, "%.*g", 1);
}

inline to_chars_result Format(char* first, char* last, double value, chars_format format, int precision) {
    if (format == chars_format::fixed) return Print(first, last, "%.*f", precision, value);
    if (format == chars_format::scientific) return Print(first, last, "%.*e", precision, value);
    return Print(first, last, "%.*g", precision, value);
}

template <typename T>
from_chars_result Parse(const char* first, const char* last, T& value) {
    // strtod takes what from_chars refuses: leading blanks, a '+', hexadecimal (below).
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first))) {
        return {first, errc::invalid_argument};
    }
    std::string text(first, last);
    // "0x1p3" is hexadecimal to strtod; from_chars reads its "0" and stops at the 'x'.
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
        text.resize(digits + 1);
    }
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (std::isfinite(parsed) && std::isinf(static_cast<T>(parsed))) return {stop, errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {stop, errc{}};
}

}  // namespace orbita_charconv

inline to_chars_result to_chars(char* first, char* last, double value) {
    return orbita_charconv::Format(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return orbita_charconv::Format(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return orbita_charconv::Format(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return orbita_charconv::Format(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return orbita_charconv::Format(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    return orbita_charconv::Format(first, last, static_cast<double>(value), format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return orbita_charconv::Parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return orbita_charconv::Parse(first, last, value);
}

}  // namespace std
