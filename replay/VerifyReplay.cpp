#include "replay/VerifyReplay.h"

#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"

namespace orbita::replay {

ReplayVerdict VerifyReplay(std::string_view text, const std::filesystem::path& assetsDir) {
    ReplayVerdict verdict;
    auto replay = ReplayFile::Read(text, verdict.error);
    if (!replay) return verdict;
    verdict.level = replay->buildIndex;
    verdict.levelHash = replay->levelHash;
    ReplayPlayer player(std::move(*replay), assetsDir);
    if (!player.Begin(verdict.error)) return verdict;
    const bool ended = player.PlayToEnd(verdict.error);
    verdict.partedFrame = player.PartedAt().value_or(-1);
    if (!ended) return verdict;
    const ReplayResult& reached = *player.Reached();
    verdict.won = reached.won;
    verdict.score = reached.score;
    verdict.stars = reached.stars;
    verdict.ok = player.Matches();
    if (!verdict.ok) verdict.error = player.Mismatch();
    return verdict;
}

}  // namespace orbita::replay
