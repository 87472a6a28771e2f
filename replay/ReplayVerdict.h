#pragma once
// What a check of a replay found: the one record that the game's playback answers with and the
// game-services server ranks by (server/ReplayVerifier.h hands it on as it is).

#include <cstdint>
#include <string>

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
    // The seed the play was dealt, as the file gives it.
    std::uint64_t seed = 0;
    // The result the play reached (the recorded one, when ok).
    bool won = false;
    std::int64_t score = 0;
    // 0 to 3.
    int stars = 0;
    // Where the play parted from its recording, by its checks: the frame of the first input
    // after the last check that held, 0 when the first check differed; -1 when every check held
    // (or the file carries none).
    std::int64_t partedFrame = -1;
    // Frames the check stepped, refused or not: what it cost to play.
    std::int64_t frames = 0;
};

}  // namespace orbita::replay
