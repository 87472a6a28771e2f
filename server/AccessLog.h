#pragma once
// One JSON line per answered request: when, which request, what was asked and answered, how long
// it took and from where. Never a token, a header or a body.

#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace server {

struct AccessEntry {
    std::string request;
    std::string method;
    // The route's pattern, as /metrics labels it.
    std::string route;
    int status = 0;
    double milliseconds = 0;
    std::string address;
};

class AccessLog {
public:
    // Lines go to `out`, which outlives the log (std::cerr).
    explicit AccessLog(std::ostream& out) : m_out(&out) {}
    // Lines are appended to the file; throws when it cannot be opened.
    explicit AccessLog(const std::string& path);

    void Write(const AccessEntry& entry);
    // The line as written, `utc` its time ("2027-01-05T03:21:17.123Z").
    static std::string Line(const AccessEntry& entry, const std::string& utc);
    static std::string UtcNow();

private:
    std::unique_ptr<std::ofstream> m_file;
    std::ostream* m_out;
    std::mutex m_mutex;
};

}  // namespace server
