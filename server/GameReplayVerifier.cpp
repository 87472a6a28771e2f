#include "server/GameReplayVerifier.h"

#include "replay/VerifyReplay.h"

namespace server {

Verdict GameReplayVerifier::Verify(std::string_view replay) {
    return orbita::replay::VerifyReplay(replay, m_assetsDir);
}

}  // namespace server
