#pragma once
// The one call a server needs to check a submitted replay: it reads the file, plays it
// headless against the levels in `assetsDir` on an engine of its own, and says what it reached.
//
//   const ReplayVerdict v = VerifyReplay(body, "/srv/orbita/assets");
//   if (v.ok) StoreScore(v.level, v.score, v.stars);
//
// Safe to call from several threads at once: each call builds its own engine, store and clock,
// and the game's class-wide slots hold one entry per engine and thread; the caller's current
// engine, if any, is current again on return. A call takes a few milliseconds for a level
// (docs/replays.md); the file is refused unread beyond 1 MB.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orbita::replay {

struct ReplayVerdict {
    // The file is sound, names this build's version of its level, and its play reaches the
    // result it records.
    bool ok = false;
    // Why not, when not ok: a line a person can read.
    std::string error;
    // The build index of the level and its LevelHash, as the file gives them (0 and empty when
    // the file could not be read).
    int level = 0;
    std::string levelHash;
    // The result the play reached (the recorded one, when ok).
    bool won = false;
    std::int64_t score = 0;
    // 0 to 3.
    int stars = 0;
};

ReplayVerdict VerifyReplay(std::string_view replay, const std::filesystem::path& assetsDir);

}  // namespace orbita::replay
