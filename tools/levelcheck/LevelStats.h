#pragma once
// One level's figures over its seeds, from the bot's report lines, and the goals the shipped
// levels keep: with the random bot a win in at least 30 % of the seeds and, past the fifth
// level, in no more than 95 %; with the greedy bot three stars at least once.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/levelcheck/LevelRuns.h"

namespace orbita::tools {

struct LevelStats {
    int level = 0;
    int seeds = 0;
    int wins = 0;
    double winRate = 0;
    double meanScore = 0;
    double scoreSpread = 0;  // the standard deviation
    double meanStars = 0;
    int threeStarWins = 0;
    double meanSwaps = 0;
    // On a timed level, the mean seconds left at the end; empty on a moves level.
    std::optional<double> meanTimeLeft;
    std::vector<std::string> failures;

    static LevelStats Of(int level, const std::vector<RunResult>& results);
    // What keeps the level from its goals with this bot, empty when it meets them.
    std::string GoalMiss(const std::string& bot) const;
    nlohmann::ordered_json Json() const;
};

// The table as Markdown, one row per level.
std::string StatsTable(const std::vector<LevelStats>& levels, const std::string& bot);

}  // namespace orbita::tools
