#pragma once
// Readers of a script step's members. Each is false, with `error` naming the member, when the
// member is missing, of the wrong type or out of range, so that no value reaches the game
// wrapped, cut or saturated.
//
//     std::int64_t n = 0;
//     if (!ReadInteger(step, "n", "a whole number", {0, MAX_RUN_FRAMES}, n, error)) return false;

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>


namespace orbita::app {

// The longest span one step or option may run: a day of game time, so that a typo in a
// frame count or a timeout ends in an error rather than a run that never ends.
inline constexpr double MAX_RUN_SECONDS = 24 * 60 * 60;
inline constexpr std::int64_t MAX_RUN_FRAMES = 24 * 60 * 60 * 60;

// Inclusive limits; `outside` replaces the message of a value past them ("must fit in 32 bits").
template <class T>
struct Limits {
    T min;
    T max;
    const char* outside = nullptr;
};

bool ReadText(const nlohmann::json& step, const char* member, const char* what, std::string& out, std::string& error);
bool ReadInteger(const nlohmann::json& step, const char* member, const char* what, Limits<std::int64_t> limits,
                 std::int64_t& out, std::string& error);
bool ReadNumber(const nlohmann::json& step, const char* member, const char* what, Limits<double> limits, double& out,
                std::string& error);
// A cell [x, y] of two integers; coordinates past 32 bits lie outside any board.
bool ReadCell(const nlohmann::json& step, const char* member, int& x, int& y, std::string& error);

}  // namespace orbita::app
