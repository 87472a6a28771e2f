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
//
// A play submitted for a ranking is held to more: `StartsInReach` also refuses, before any
// play, a starting store the game could not have held (a key the level does not read, booster
// uses beyond a pack...), naming the key. Without it an older file's extra keys are passed over.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "replay/Replay.h"
#include "replay/ReplayVerdict.h"

namespace orbita::replay {

enum class StoreRule { PassOver, StartsInReach };

ReplayVerdict VerifyReplay(std::string_view replay, const std::filesystem::path& assetsDir,
                           StoreRule rule = StoreRule::PassOver);

// Why `replay`'s starting store is one the game could not have held, naming the key; nothing
// when it is in reach.
std::optional<std::string> StoreOutOfReach(const Replay& replay);

}  // namespace orbita::replay
