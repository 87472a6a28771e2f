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

#include <filesystem>
#include <string_view>

#include "replay/ReplayVerdict.h"

namespace orbita::replay {

ReplayVerdict VerifyReplay(std::string_view replay, const std::filesystem::path& assetsDir);

}  // namespace orbita::replay
