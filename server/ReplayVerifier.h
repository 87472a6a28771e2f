#pragma once
// What the server asks of a submitted replay: play it again and say what it really reached.
// The server is handed one, so that its tests can use a fake and the real one can change. The
// answer is the game's own verdict, so that nothing is copied between two records.

#include <string_view>

#include "replay/ReplayVerdict.h"

namespace server {

using Verdict = orbita::replay::ReplayVerdict;

class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    // Called from several request threads at once.
    virtual Verdict Verify(std::string_view replay) = 0;
};

}  // namespace server
