#pragma once
// What the server asks of a submitted replay: play it again and say what it really reached.
// The server is handed one, so that its tests can use a fake and the real one can change.

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

struct Verdict {
    bool ok = false;
    // Why the replay was refused, when `ok` is false.
    std::string error;
    int level = 0;
    std::string levelHash;
    bool won = false;
    std::int64_t score = 0;
    int stars = 0;
};

class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    // Called from several request threads at once.
    virtual Verdict Verify(std::string_view replay) = 0;
};

}  // namespace server
