#pragma once
// The debug log: plain lines and warnings. Every entry is kept so that tests and the runner
// can read what was written; entries are also echoed to standard error unless muted.

#include <string>
#include <vector>

namespace engine {

struct LogEntry {
    enum class Level { Line, Warning };
    Level level = Level::Line;
    std::string text;
};

class Log {
public:
    void Line(std::string text);
    void Warning(std::string text);

    const std::vector<LogEntry>& Entries() const { return m_entries; }
    // Entries written since the last call; the runner's log dump uses this.
    std::vector<LogEntry> TakeNew();
    bool Contains(std::string_view fragment) const;
    void Clear();
    void SetEcho(bool echo) { m_echo = echo; }

private:
    void Add(LogEntry::Level level, std::string text);

    std::vector<LogEntry> m_entries;
    std::size_t m_taken = 0;
    bool m_echo = true;
};

}  // namespace engine
