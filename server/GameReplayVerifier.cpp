#include "server/GameReplayVerifier.h"

#include "replay/VerifyReplay.h"

namespace server {

Verdict GameReplayVerifier::Verify(std::string_view replay) {
    orbita::replay::ReplayVerdict verdict = orbita::replay::VerifyReplay(replay, m_assetsDir);
    return {
        verdict.ok,   std::move(verdict.error), verdict.level, std::move(verdict.levelHash), verdict.won, verdict.score,
        verdict.stars};
}

}  // namespace server
