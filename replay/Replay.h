#pragma once
// One level play kept as what it started from and the inputs it was given: played again on a
// fresh engine with the same levels, it reaches the same result. docs/replays.md describes the
// file (ReplayFile reads and writes it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/platform/SettingsStore.h"

namespace orbita::replay {

// One input as the engine's input step dispatched it.
struct ReplayEvent {
    enum class Kind { Down, Move, Up, Key, Wheel, Back, Hidden, Shown, Resize };
    // Frames since the level was loaded, 0 for the first frame stepped after the load.
    std::int64_t frame = 0;
    Kind kind = Kind::Down;
    // The pointer's point in logical screen pixels (540 wide, the screen's height tall, y down);
    // Down, Move and Up only.
    engine::Vec2 screen;
    engine::Key key = engine::Key::Space;
    // Wheel notches, positive away from the user.
    float wheel = 0;
    // The screen laid out on from this input on; Resize only.
    engine::Screen resize;

    bool operator==(const ReplayEvent&) const = default;
};

// Where the play ended: what the end window showed, and the frame at which it showed.
struct ReplayResult {
    bool won = false;
    std::int64_t score = 0;
    int stars = 0;
    // One of the two: moves left on a level counted in moves, seconds on one counted in seconds.
    std::optional<int> movesLeft;
    std::optional<int> timeLeft;
    // The frame after whose step the end window was up.
    std::int64_t endFrame = 0;

    bool operator==(const ReplayResult&) const = default;
};

// The state of the play after the step of one frame, as a 32-bit hash (BoardCheck): the board's
// pieces, the score and the game's random draws. Playback compares them as it goes, to name
// where a play that ends elsewhere parted from the recording.
struct ReplayCheck {
    std::int64_t frame = 0;
    std::uint32_t hash = 0;

    bool operator==(const ReplayCheck&) const = default;
};

struct Replay {
    // The file's own version; a reader refuses any other.
    static constexpr int FORMAT = 1;
    // Every replay runs at this step, the headless backend's.
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;
    // No level may last longer than an hour of game time (the bot's own limit too), so that a
    // file cannot make playback run on.
    static constexpr std::int64_t MAX_FRAMES = 3600 * 60;
    // At most about 80 KB of checks, well within the longest line a reader takes (256 KB).
    static constexpr std::size_t MAX_CHECKS = 4096;

    std::string gameVersion;
    std::string level;
    int buildIndex = 0;
    // LevelHash of the level's scene and the templates it uses.
    std::string levelHash;
    // The engine's random source is seeded with it right after the level's load.
    std::uint64_t seed = 1;
    // The clock at the level's load: UTC ticks (100 ns since year 1), zone offset, and the
    // decimal separator of its number format.
    std::int64_t clockTicks = 0;
    int offsetMinutes = 0;
    char decimalSeparator = '.';
    // The engine's times since start and its time scale at the load: waits end at the same
    // frames only when the same steps are added to the same times.
    double engineTime = 0;
    double engineRealTime = 0;
    float timeScale = 1;
    // The screen at the load (its height and safe insets): the layout, and so what a tap hits,
    // follows it. A file of an older build has none and played at 540 × 960.
    engine::Screen screen;
    // What the level read of the settings store as it found it (keys::ReadByLevel: boosters,
    // lives, coins, the level's own win and score); a file of an older build may hold more.
    std::vector<engine::SettingsStore::Entry> store;
    std::vector<ReplayEvent> events;
    ReplayResult result;
    // One for the frame before each frame in which an input began (a press, a key, not a move
    // or a release), frames rising, at most MAX_CHECKS; none in a file of an older build.
    std::vector<ReplayCheck> checks;
};

}  // namespace orbita::replay
