/*
 * Turns the raw run results into figures per level, then judges and prints them. LevelStats::Of
 * gathers one level's runs out of the mixed list, and GoalMiss, Json and StatsTable only read what
 * it stored. Values stay unrounded until output, so the goals are checked against the exact win
 * rate.
 */
#include "tools/levelcheck/LevelStats.h"

#include <cmath>
#include <cstdio>

namespace orbita::tools {

namespace {

// Both bounds are themselves allowed: 15 wins in 50 seeds pass the lower one, 14 do not.
constexpr double MIN_RANDOM_WIN_RATE = 0.30;
constexpr double MAX_RANDOM_WIN_RATE = 0.95;
// The first levels teach; they may be won almost always.
constexpr int LAST_EASY_LEVEL = 5;

// Rounds to the nearest multiple of `unit`: 0.1237 with unit 0.001 becomes 124 steps, so 0.124.
double Round(double v, double unit) { return std::round(v / unit) * unit; }

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

// Takes the results of all levels and skips the others, so the same list can be passed for each
// level.
LevelStats LevelStats::Of(int level, const std::vector<RunResult>& results) {
    LevelStats s;
    s.level = level;
    std::vector<double> scores;
    double stars = 0;
    double swaps = 0;
    double timeLeft = 0;
    bool timed = false;
    for (const RunResult& r : results) {
        if (r.job.level != level) continue;
        // A failed run is kept out of `seeds` and thus out of the means: 50 runs with 2 failures
        // give seeds 48 and rates over 48.
        if (!r.report) {
            s.failures.push_back("seed " + std::to_string(r.job.seed) + ": " + r.error);
            continue;
        }
        const nlohmann::json& report = *r.report;
        ++s.seeds;
        const bool won = report.value("won", false);
        const int runStars = report.value("stars", 0);
        if (won) ++s.wins;
        // Stars of a lost run still enter the mean, but three stars count here only with a win.
        if (won && runStars >= 3) ++s.threeStarWins;
        scores.push_back(report.value("score", 0));
        stars += runStars;
        swaps += report.value("swaps", 0);
        if (report.contains("timeLeft") && report["timeLeft"].is_number()) {
            timed = true;
            timeLeft += report["timeLeft"].get<double>();
        }
    }
    // Leaves before the divisions by zero; the failures gathered so far are kept.
    if (s.seeds == 0) return s;
    const double n = s.seeds;
    s.winRate = s.wins / n;
    for (double v : scores) s.meanScore += v / n;
    // Needs the finished mean, hence a second pass. Dividing by n treats the seeds as the whole
    // set: scores 10 and 20 give mean 15 and spread 5.
    for (double v : scores) s.scoreSpread += (v - s.meanScore) * (v - s.meanScore) / n;
    s.scoreSpread = std::sqrt(s.scoreSpread);
    s.meanStars = stars / n;
    s.meanSwaps = swaps / n;
    if (timed) s.meanTimeLeft = timeLeft / n;
    return s;
}

// Failed runs come first, because rates over the remaining seeds would not be a fair verdict.
// Winning each seed is fine on level 5 but a miss on level 6 with the random bot. A bot of another
// name has no goals beyond having run.
std::string LevelStats::GoalMiss(const std::string& bot) const {
    if (!failures.empty()) return std::to_string(failures.size()) + " failed runs";
    if (seeds == 0) return "no runs";
    if (bot == "random") {
        if (winRate < MIN_RANDOM_WIN_RATE) return "won in under 30 %";
        if (level > LAST_EASY_LEVEL && winRate > MAX_RANDOM_WIN_RATE) return "won in over 95 %";
    }
    if (bot == "greedy" && threeStarWins == 0) return "never three stars";
    return "";
}

// The ordered type keeps the keys as written here. `meanTimeLeft` is null without timed runs, and
// `failures` is a count, not the texts.
nlohmann::ordered_json LevelStats::Json() const {
    nlohmann::ordered_json j{
        {"level", level},
        {"seeds", seeds},
        {"winRate", Round(winRate, 0.001)},
        {"meanScore", Round(meanScore, 0.1)},
        {"meanStars", Round(meanStars, 0.01)},
        {"threeStarWins", threeStarWins},
        {"scoreSpread", Round(scoreSpread, 0.1)},
        {"meanSwaps", Round(meanSwaps, 0.01)},
        {"meanTimeLeft", meanTimeLeft ? nlohmann::ordered_json(Round(*meanTimeLeft, 0.01)) : nullptr},
        {"failures", failures.size()},
    };
    return j;
}

std::string StatsTable(const std::vector<LevelStats>& levels, const std::string& bot) {
    std::string t =
        "| Level | Seeds | Win rate | Mean score | Spread | Mean stars | 3-star wins | Swaps or seconds left "
        "| Goal |\n|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (const LevelStats& s : levels) {
        // Chosen per row, so timed levels and moves levels can share the column.
        const std::string used =
            s.meanTimeLeft ? Fixed(*s.meanTimeLeft, 1) + " s left" : Fixed(s.meanSwaps, 1) + " swaps";
        const std::string miss = s.GoalMiss(bot);
        t += "| " + std::to_string(s.level) + " | " + std::to_string(s.seeds) + " | " + Fixed(100 * s.winRate, 0) +
             " % | " + Fixed(s.meanScore, 0) + " | " + Fixed(s.scoreSpread, 0) + " | " + Fixed(s.meanStars, 2) + " | " +
             std::to_string(s.threeStarWins) + " | " + used + " | " + (miss.empty() ? "ok" : miss) + " |\n";
    }
    return t;
}

}  // namespace orbita::tools
