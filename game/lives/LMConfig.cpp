#include "game/lives/LMConfig.h"

namespace orbita {

// What the lives store's arithmetic takes for granted about these numbers.
static_assert(LMConfig::REFILL_LIFE_SECONDS > 0, "the catch-up divides by the refill time");
static_assert(LMConfig::REFILL_LIFE_SECONDS < 3600, "a fresh refill wait shows in the minutes form of the timer");
static_assert(LMConfig::BASIC_LIFE_SLOTS > 0 && LMConfig::MAX_EXTRA_LIFE_SLOTS >= 0);

}  // namespace orbita
