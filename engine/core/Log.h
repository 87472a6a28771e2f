#pragma once
// The debug log: plain lines and warnings. Every entry is kept so that tests and the runner
// can read what was written; entries are also echoed to standard error unless muted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogEntry {
    enum class Level { Line, Warning };
    Level level = Level::Line;
    std::string text;
};

// A text read from a store or a file, as it goes into a log line: in double quotes, with
// control characters and bytes that are not UTF-8 escaped, and cut after `limit` characters
// with its full size noted, so that one damaged value neither floods the log nor breaks its
// lines.
//
//     QuoteForLog("a\tb")                       // "a\tb": a backslash and a t inside
//     QuoteForLog(std::string(10'000'000, 'x'))  // 64 x, then …" (10000000 bytes)
std::string QuoteForLog(std::string_view text, std::size_t limit = 64);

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
