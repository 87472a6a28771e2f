/*
 * Turns the text of a replay into a verdict by reading it, optionally checking its starting store,
 * and then playing it to the end. Each stage that fails returns early with the error set and ok
 * still false, keeping the fields filled so far.
 */
#include "replay/VerifyReplay.h"

#include "game/progress/LevelReads.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"

namespace orbita::replay {

// Stops at the first entry that fails, so only one key is named even when several are wrong.
std::optional<std::string> StoreOutOfReach(const Replay& replay) {
    for (const engine::SettingsStore::Entry& e : replay.store) {
        if (!keys::ReadByLevel(e.key, replay.level)) {
            return "the store holds \"" + e.key + "\", which " + replay.level + " does not read";
        }
        if (std::optional<std::string> why = keys::OutOfReach(e)) return why;
    }
    return std::nullopt;
}

ReplayVerdict VerifyReplay(std::string_view text, const std::filesystem::path& assetsDir, StoreRule rule) {
    ReplayVerdict verdict;
    auto replay = ReplayFile::Read(text, verdict.error);
    if (!replay) return verdict;
    verdict.level = replay->buildIndex;
    verdict.levelHash = replay->levelHash;
    verdict.seed = replay->seed;
    if (rule == StoreRule::StartsInReach) {
        if (std::optional<std::string> why = StoreOutOfReach(*replay)) {
            verdict.error = "the replay's starting store is out of reach: " + *why;
            return verdict;
        }
    }
    // The player takes the replay over by move, so the heading fields had to be copied before
    // this.
    ReplayPlayer player(std::move(*replay), assetsDir);
    if (!player.Begin(verdict.error)) return verdict;
    const bool ended = player.PlayToEnd(verdict.error);
    // Filled before the test of `ended`, so that a play that broke off still reports its cost and
    // where it parted.
    verdict.partedFrame = player.PartedAt().value_or(-1);
    verdict.frames = player.Frame();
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
