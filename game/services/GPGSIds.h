#pragma once
// The identifiers under which the game service knows the game's achievements. They are ours to
// choose, so they read as what they name; a service that wants its own codes maps them.

#include <string_view>

namespace orbita {

struct GPGSIds {
    static constexpr std::string_view achievement_beginner = "achievement_beginner";
    static constexpr std::string_view achievement_elementary = "achievement_elementary";
    static constexpr std::string_view achievement_intermediate_low = "achievement_intermediate_low";
    static constexpr std::string_view achievement_intermediate_high = "achievement_intermediate_high";
    static constexpr std::string_view achievement_advanced_low = "achievement_advanced_low";
    static constexpr std::string_view achievement_advanced_high = "achievement_advanced_high";
    static constexpr std::string_view achievement_proficient_low = "achievement_proficient_low";
    static constexpr std::string_view achievement_proficient_high = "achievement_proficient_high";
    static constexpr std::string_view achievement_achiever = "achievement_achiever";
    static constexpr std::string_view achievement_communicator = "achievement_communicator";
    static constexpr std::string_view achievement_expert = "achievement_expert";
    static constexpr std::string_view achievement_mastery = "achievement_mastery";
};

}  // namespace orbita
