/*
 * Formats each entry as one JSON line and appends it to a stream shared by the calling threads.
 * Write stamps the time and builds the line through UtcNow and Line, then takes the mutex only for
 * the output, so lines stay whole but may land slightly out of time order.
 */
#include "server/AccessLog.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace server {

AccessLog::AccessLog(const std::string& path)
    : m_file(std::make_unique<std::ofstream>(path, std::ios::app)), m_out(m_file.get()) {
    if (!*m_file) throw std::runtime_error("cannot open the access log " + path);
}

std::string AccessLog::UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part of the second that strftime cannot print: 5042 ms since the epoch leaves 42,
    // written below as ".042Z".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // Fills the caller's own tm, where plain gmtime would share one between threads.
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
    return std::string(text, length) + fraction;
}

// Milliseconds are rounded to three decimals: 1.23456 becomes 1235 thousandths, then 1.235.
std::string AccessLog::Line(const AccessEntry& entry, const std::string& utc) {
    // dump() replaces bytes that are no UTF-8, so that an odd address cannot break the line.
    return nlohmann::json{{"time", utc},
                          {"request", entry.request},
                          {"method", entry.method},
                          {"route", entry.route},
                          {"status", entry.status},
                          {"ms", std::round(entry.milliseconds * 1000) / 1000},
                          {"address", entry.address}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AccessLog::Write(const AccessEntry& entry) {
    const std::string line = Line(entry, UtcNow()) + "\n";
    std::lock_guard lock(m_mutex);
    *m_out << line << std::flush;
}

}  // namespace server
