#pragma once
// The numbers and fixed texts of the lives store, in one place.

#include <string_view>

namespace orbita {

class LMConfig {
public:
    static constexpr int BASIC_LIFE_SLOTS = 5;
    static constexpr int REFILL_LIFE_SECONDS = 1800;
    static constexpr int UNLIMITED_LIVES_SECONDS = 7200;
    static constexpr int MAX_EXTRA_LIFE_SLOTS = 2;
    static constexpr std::string_view TEXT_FULL_LIVES = "Full";
    static constexpr std::string_view TEXT_HOURS_LEFT = "hrs";
};

}  // namespace orbita
