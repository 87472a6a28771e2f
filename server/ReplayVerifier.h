#pragma once
// What the server asks of a submitted replay: play it again and say what it really reached.
// The server is handed one, so that its tests can use a fake and the real one can change. The
// answer is the game's own verdict, so that nothing is copied between two records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "replay/ReplayVerdict.h"

namespace server {

using Verdict = orbita::replay::ReplayVerdict;

// What a replay's header says it is: the board it claims to be played on.
struct ReplayHeading {
    // The level's build index.
    int level = 0;
    std::uint64_t seed = 0;
};

class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    // The header of a readable replay, without playing it; nothing, with `error` set, when the
    // file cannot be read.
    virtual std::optional<ReplayHeading> Heading(std::string_view replay, std::string& error) = 0;
    // Plays it. A starting store the game could not reach is refused, its key named. Called from
    // several request threads at once.
    virtual Verdict Verify(std::string_view replay) = 0;
};

}  // namespace server
