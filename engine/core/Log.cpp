#include "engine/core/Log.h"

#include <iostream>

namespace engine {

void Log::Line(std::string text) { Add(LogEntry::Level::Line, std::move(text)); }

void Log::Warning(std::string text) { Add(LogEntry::Level::Warning, std::move(text)); }

void Log::Add(LogEntry::Level level, std::string text) {
    if (m_echo) {
        std::cerr << (level == LogEntry::Level::Warning ? "warning: " : "") << text << '\n';
    }
    m_entries.push_back({level, std::move(text)});
}

std::vector<LogEntry> Log::TakeNew() {
    std::vector<LogEntry> fresh(m_entries.begin() + static_cast<std::ptrdiff_t>(m_taken), m_entries.end());
    m_taken = m_entries.size();
    return fresh;
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& e : m_entries) {
        if (e.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::Clear() {
    m_entries.clear();
    m_taken = 0;
}

}  // namespace engine
