/*
 * Ties each stored name to its value type at compile time, so the overloads in Prefs pick the
 * matching store call from the constant alone. The level reads and their bounds compare against
 * the same names, which keeps one spelling across the game. FIXED_KEYS repeats the constants as
 * plain run-time values, so a new key has to be entered in both places.
 */
#pragma once
// Every settings-store key of the game, with its type, in one table. Code names keys through
// these constants, never through loose strings; composed keys come from the helpers below.
//
//   Prefs::Add(store, keys::COIN_VALUE, 3);

#include <array>
#include <string>
#include <string_view>

namespace orbita {

// Serves twice: as the template argument that separates the key types, and as an ordinary value
// inside KeyInfo.
enum class KeyType { Int, Float, String };

// Keys of different K are unrelated types, so handing a FloatKey to Prefs::Add, which takes an
// IntKey, does not compile.
template <KeyType K>
struct Key {
    // A view owns no characters. The constants below point at string literals, which last for the
    // whole run; a key built over a temporary string would dangle.
    std::string_view name;
    static constexpr KeyType TYPE = K;
};
using IntKey = Key<KeyType::Int>;
using FloatKey = Key<KeyType::Float>;
using StringKey = Key<KeyType::String>;

namespace keys {

// The quoted text is what the store holds, capitals included. Changing it leaves a player's saved
// value behind under the old name, and the new one reads as missing.
inline constexpr IntKey COIN_VALUE{"coinValue"};
inline constexpr IntKey ENERGY_VALUE{"EnergyValue"};
inline constexpr IntKey LIFE{"Life"};
// The total that the menus show. HI_SCORE is a separate entry, and since both are IntKey the
// compiler cannot catch a mix-up.
inline constexpr IntKey HIGH_SCORE{"HighScore"};
inline constexpr IntKey HI_SCORE{"HiScore"};
inline constexpr IntKey SCORE_STARS{"scoreStars"};
inline constexpr IntKey LEVEL_INDEX{"LevelIndex"};
inline constexpr IntKey LEVEL_INDEX_OLD{"LevelIndexOld"};
inline constexpr IntKey LEVEL_ACTUAL_INDEX{"LevelActualIndex"};
inline constexpr StringKey LEVEL_OLD{"LevelOld"};
inline constexpr IntKey KEY_SCORE{"KeyScore"};
inline constexpr StringKey KEY_SAVE{"KeySave"};
inline constexpr IntKey BOOSTER_ONE_VALUE{"boosterOneValue"};
inline constexpr IntKey BOOSTER_TWO_VALUE{"boosterTwoValue"};
inline constexpr IntKey BOOSTER_THREE_VALUE{"boosterThreeValue"};
inline constexpr StringKey BOOSTER_HAND{"boosterHand"};
inline constexpr FloatKey POINT_NAVIGATION_SCROLL_BAR{"pointNavigationScrollBar"};
inline constexpr FloatKey POINT_NAVIGATION_SCROLL_BAR_WORLD2{"pointNavigationScrollBarWorld2"};
inline constexpr IntKey NUMBER_OF_PICK_UPS{"NumberOfPickUps"};
inline constexpr IntKey NUMBER_OF_PICK_UPS_LIFE{"NumberOfPickUpsLife"};
inline constexpr IntKey FREE_GIFTS_PICKED{"FreeGiftsPicked"};
// Kept as text, so a missing stamp reads as the empty string and not as 0.
inline constexpr StringKey FREE_GIFT_TIME_STAMP{"FreeGiftTimeStamp"};
inline constexpr IntKey FREE_GIFTS_PICKED_LIFE{"FreeGiftsPickedLife"};
inline constexpr StringKey FREE_GIFT_TIME_STAMP_LIFE{"FreeGiftTimeStampLife"};
// OutOfReach accepts 0 up to the basic slots plus the most extra slots there can be, whatever
// LM_EXTRA_SLOTS holds for this player.
inline constexpr IntKey LM_CURRENT_LIVES{"lm_current_lives"};
inline constexpr StringKey LM_RESET_TIMESTAMP{"lm_reset_timestamp"};
inline constexpr StringKey LM_UNLIMITED_TIMESTAMP{"lm_unlimited_timestamp"};
inline constexpr IntKey LM_EXTRA_SLOTS{"lm_extra_slots"};
inline constexpr IntKey LM_FIRST_TIME{"lm_first_time"};
// 1 while a level's life is at stake: from the start of its play to its win or its leaving.
inline constexpr IntKey LM_LIFE_AT_STAKE{"lm_life_at_stake"};

// Carries the type as a value, because keys of different Key types cannot share one array.
struct KeyInfo {
    std::string_view name;
    // Written by hand in each entry, so it has to be kept equal to the constant's own TYPE.
    KeyType type;
};

// The fixed keys, for checks and tools that walk all of them.
inline constexpr std::array FIXED_KEYS = {
    KeyInfo{COIN_VALUE.name, KeyType::Int},
    KeyInfo{ENERGY_VALUE.name, KeyType::Int},
    KeyInfo{LIFE.name, KeyType::Int},
    KeyInfo{HIGH_SCORE.name, KeyType::Int},
    KeyInfo{HI_SCORE.name, KeyType::Int},
    KeyInfo{SCORE_STARS.name, KeyType::Int},
    KeyInfo{LEVEL_INDEX.name, KeyType::Int},
    KeyInfo{LEVEL_INDEX_OLD.name, KeyType::Int},
    KeyInfo{LEVEL_ACTUAL_INDEX.name, KeyType::Int},
    KeyInfo{LEVEL_OLD.name, KeyType::String},
    KeyInfo{KEY_SCORE.name, KeyType::Int},
    KeyInfo{KEY_SAVE.name, KeyType::String},
    KeyInfo{BOOSTER_ONE_VALUE.name, KeyType::Int},
    KeyInfo{BOOSTER_TWO_VALUE.name, KeyType::Int},
    KeyInfo{BOOSTER_THREE_VALUE.name, KeyType::Int},
    KeyInfo{BOOSTER_HAND.name, KeyType::String},
    KeyInfo{POINT_NAVIGATION_SCROLL_BAR.name, KeyType::Float},
    KeyInfo{POINT_NAVIGATION_SCROLL_BAR_WORLD2.name, KeyType::Float},
    KeyInfo{NUMBER_OF_PICK_UPS.name, KeyType::Int},
    KeyInfo{NUMBER_OF_PICK_UPS_LIFE.name, KeyType::Int},
    KeyInfo{FREE_GIFTS_PICKED.name, KeyType::Int},
    KeyInfo{FREE_GIFT_TIME_STAMP.name, KeyType::String},
    KeyInfo{FREE_GIFTS_PICKED_LIFE.name, KeyType::Int},
    KeyInfo{FREE_GIFT_TIME_STAMP_LIFE.name, KeyType::String},
    KeyInfo{LM_CURRENT_LIVES.name, KeyType::Int},
    KeyInfo{LM_RESET_TIMESTAMP.name, KeyType::String},
    KeyInfo{LM_UNLIMITED_TIMESTAMP.name, KeyType::String},
    KeyInfo{LM_EXTRA_SLOTS.name, KeyType::Int},
    KeyInfo{LM_FIRST_TIME.name, KeyType::Int},
    KeyInfo{LM_LIFE_AT_STAKE.name, KeyType::Int},
};

// Keys composed at run time; S is a level scene's name, n a build index.
inline std::string LevelNumber(int n) { return "Level " + std::to_string(n); }
// Joined without a separator: "Level 3" gives "Level 3win". An empty scene would give just "win",
// which is why ReadByLevel tests for an empty level first.
inline std::string LevelWin(std::string_view scene) { return std::string(scene) + "win"; }
inline std::string LevelScore(std::string_view scene) { return std::string(scene) + "score"; }
inline std::string LevelStar(std::string_view scene) { return std::string(scene) + "star"; }

}  // namespace keys
}  // namespace orbita
