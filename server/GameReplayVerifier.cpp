/*
 * Adapts the game's replay code to the server's verifier interface. Heading only parses the text,
 * while Verify parses it afresh and plays it, so neither call depends on the other having run.
 */
#include "server/GameReplayVerifier.h"

#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"

namespace server {

std::optional<ReplayHeading> GameReplayVerifier::Heading(std::string_view replay, std::string& error) {
    const std::optional<orbita::replay::Replay> read = orbita::replay::ReplayFile::Read(replay, error);
    if (!read) return std::nullopt;
    return ReplayHeading{read->buildIndex, read->seed};
}

Verdict GameReplayVerifier::Verify(std::string_view replay) {
    return orbita::replay::VerifyReplay(replay, m_assetsDir, orbita::replay::StoreRule::StartsInReach);
}

}  // namespace server
