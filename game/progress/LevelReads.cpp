#include "game/progress/LevelReads.h"

#include <algorithm>
#include <array>
#include <limits>

#include "game/boosters/ShopWindow.h"
#include "game/lives/LMConfig.h"
#include "game/progress/Keys.h"

namespace orbita::keys {

namespace {

// Read by the level's own components, whatever level it is.
constexpr std::array FIXED_READS = {
    // The score manager shows coins, energy and hearts as the level starts (and gives 500 coins
    // and hearts when missing); "+5 movimientos" spends coins, a first win adds 3.
    COIN_VALUE.name,
    ENERGY_VALUE.name,
    LIFE.name,
    // The win adds to the total, which the achievement check is handed; the score manager keeps
    // its own high score.
    HIGH_SCORE.name,
    HI_SCORE.name,
    // The stars lit so far, copied into the level's stars at the win.
    SCORE_STARS.name,
    // The save manager loads its record as its scene starts.
    KEY_SAVE.name,
    // The boosters' uses left decide whether each one can be used.
    BOOSTER_ONE_VALUE.name,
    BOOSTER_TWO_VALUE.name,
    BOOSTER_THREE_VALUE.name,
    // The lives store: its first-run set-up, the lives, the next life's and unlimited lives' moments.
    LM_CURRENT_LIVES.name,
    LM_RESET_TIMESTAMP.name,
    LM_UNLIMITED_TIMESTAMP.name,
    LM_EXTRA_SLOTS.name,
    LM_FIRST_TIME.name,
    // A level left in play before this one still owes its life, taken as the store loads.
    LM_LIFE_AT_STAKE.name,
};

// The whole numbers the game can leave in a key, from its own constants (docs/services.md).
struct Bound {
    std::string_view key;
    int low;
    int high;
};

constexpr int MOST_LIVES = LMConfig::BASIC_LIFE_SLOTS + LMConfig::MAX_EXTRA_LIFE_SLOTS;

constexpr std::array BOUNDS = {
    // A pack replaces what is left with its uses, and nothing else raises them.
    Bound{BOOSTER_ONE_VALUE.name, 0, ShopWindow::BOOSTER_PACK_USES},
    Bound{BOOSTER_TWO_VALUE.name, 0, ShopWindow::BOOSTER_PACK_USES},
    Bound{BOOSTER_THREE_VALUE.name, 0, ShopWindow::BOOSTER_PACK_USES},
    Bound{LM_CURRENT_LIVES.name, 0, MOST_LIVES},
    Bound{LM_EXTRA_SLOTS.name, 0, LMConfig::MAX_EXTRA_LIFE_SLOTS},
    Bound{LM_FIRST_TIME.name, 0, 1},
    Bound{LM_LIFE_AT_STAKE.name, 0, 1},
    // The shop gives free coins without end (AddCoinFree), stopping at the largest count.
    Bound{COIN_VALUE.name, 0, std::numeric_limits<int>::max()},
};

}  // namespace

std::optional<std::string> OutOfReach(const engine::SettingsStore::Entry& entry) {
    const auto bound = std::find_if(BOUNDS.begin(), BOUNDS.end(), [&](const Bound& b) { return b.key == entry.key; });
    if (bound == BOUNDS.end()) return std::nullopt;
    const std::string quoted = "\"" + entry.key + "\"";
    if (entry.kind != engine::SettingsStore::Kind::Int) return "the store's " + quoted + " is not a whole number";
    if (entry.i < bound->low || entry.i > bound->high) {
        return "the store's " + quoted + " holds " + std::to_string(entry.i) + ", beyond the game's " +
               std::to_string(bound->low) + " to " + std::to_string(bound->high);
    }
    return std::nullopt;
}

bool ReadByLevel(std::string_view key, std::string_view level) {
    if (std::find(FIXED_READS.begin(), FIXED_READS.end(), key) != FIXED_READS.end()) return true;
    // A first win or a repeat one (whose old score leaves the total); the goal window's coin
    // gift shows only before the first.
    return !level.empty() && (key == LevelWin(level) || key == LevelScore(level));
}

}  // namespace orbita::keys
