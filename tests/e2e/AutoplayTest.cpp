// The bot from outside: levels 1 to 3 with 50 seeds each end with a report that agrees with the
// level's rules, the same seed plays the same game, and what it cannot play it says so.
//
// The runs are separate processes, several at a time, so that the sanitized build gets through
// the 150 levels in a few minutes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

constexpr int SEEDS = 50;

RunResult Autoplay(int buildIndex, int seed) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--build-index", std::to_string(buildIndex),
                      "--seed", std::to_string(seed), "--autoplay"});
}

// Every (build index, seed) run, a few processes at a time; results in job order.
std::vector<RunResult> RunAll(const std::vector<std::pair<int, int>>& jobs) {
    std::vector<RunResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) results[i] = Autoplay(jobs[i].first, jobs[i].second);
        });
    }
    for (auto& t : pool) t.join();
    return results;
}

// The level's goal component as its scene file configures it.
nlohmann::json GoalOf(const std::string& scene) {
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / "assets" / "scenes" / (scene + ".json"));
    const auto data = nlohmann::json::parse(in, nullptr, false);
    for (const auto& o : data["objects"]) {
        if (o.value("name", "") != "GameManager") continue;
        for (const auto& c : o["components"]) {
            if (c["type"].get<std::string>().rfind("LevelGoal", 0) == 0) return c;
        }
    }
    return nullptr;
}

const nlohmann::json* ReportOf(const RunResult& r) {
    if (r.exitCode != 0 || r.lines.size() != 1 || !r.lines[0].contains("report")) return nullptr;
    return &r.lines[0]["report"];
}

}  // namespace

TEST(AutoplayTest, LevelsOneToThreeWithFiftySeedsEachEndWithAReportTheRulesAgreeWith) {
    std::vector<std::pair<int, int>> jobs;
    for (int level = 1; level <= 3; ++level) {
        for (int seed = 1; seed <= SEEDS; ++seed) jobs.emplace_back(level, seed);
    }
    const std::vector<RunResult> results = RunAll(jobs);
    std::set<std::pair<int, int>> outcomes[4];
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto [level, seed] = jobs[i];
        const std::string scene = "Level " + std::to_string(level);
        SCOPED_TRACE(scene + ", seed " + std::to_string(seed));
        const RunResult& r = results[i];
        const nlohmann::json* report = ReportOf(r);
        ASSERT_NE(report, nullptr) << "exit " << r.exitCode << "\n" << r.out.substr(0, 2000) << "\n" << r.err.substr(0, 2000);
        const nlohmann::json& rep = *report;
        const nlohmann::json goal = GoalOf(scene);
        ASSERT_TRUE(goal.is_object()) << "no goal in the scene file";
        const auto& thresholds = goal["scoreGoals"];
        const int score = rep["score"];
        const int stars = rep["stars"];
        const int swaps = rep["swaps"];
        const int cascades = rep["cascades"];
        EXPECT_EQ(rep["scene"], scene);
        // Stars are the thresholds the score reached.
        int reached = 0;
        for (const auto& t : thresholds) reached += score >= t.get<int>() ? 1 : 0;
        EXPECT_EQ(stars, reached) << "score " << score;
        // The HUD shows what the report says: the score and one lit star per threshold reached.
        if (rep.contains("hud")) {
            const auto& lit = rep["hud"]["stars"];
            EXPECT_EQ(std::count(lit.begin(), lit.end(), true), stars);
            EXPECT_EQ(rep["hud"]["score"], score);
        }
        EXPECT_GT(swaps, 0);
        // Every swap the bot makes matches, so each one starts one cascade; the end window may
        // show while the last turn still heads for its cascade.
        EXPECT_LE(cascades, swaps);
        EXPECT_GE(cascades, swaps - 1);
        EXPECT_GT(rep["simulatedSeconds"].get<double>(), 0);
        EXPECT_TRUE(rep["wallSeconds"].is_number());
        const bool collected = goal["type"] == "LevelGoalCollected";
        if (goal.value("levelCounter", "Moves") == "Timer") {
            EXPECT_TRUE(rep["movesLeft"].is_null());
            // Bonus pieces that the closing cascade clears still add time after the play has
            // ended; the HUD's clock stopped when it ended.
            ASSERT_TRUE(rep.contains("hud"));
            const int timeLeft = rep["hud"]["timeLeft"];
            EXPECT_TRUE(timeLeft <= 0 || stars == static_cast<int>(thresholds.size())) << "ended early only at the top";
            if (!collected) {
                EXPECT_EQ(rep["won"].get<bool>(), stars >= 1);
            }
        } else {
            EXPECT_TRUE(rep["timeLeft"].is_null());
            const int movesLeft = rep["movesLeft"];
            EXPECT_EQ(swaps, goal["movesLeft"].get<int>() - movesLeft) << "one move per swap";
            if (movesLeft > 0) {
                EXPECT_EQ(stars, static_cast<int>(thresholds.size())) << "ended early only at the top";
                EXPECT_TRUE(rep["won"].get<bool>());
            }
            if (!collected) {
                EXPECT_EQ(rep["won"].get<bool>(), stars >= 1);
            }
        }
        outcomes[level].insert({score, swaps});
    }
    for (int level = 1; level <= 3; ++level) {
        EXPECT_GT(outcomes[level].size(), static_cast<std::size_t>(SEEDS / 2)) << "seeds play different games";
    }
}

TEST(AutoplayTest, TheSameSeedPlaysTheSameGame) {
    const std::vector<RunResult> results = RunAll({{2, 11}, {2, 11}, {3, 11}, {3, 11}});
    for (std::size_t i = 0; i < results.size(); i += 2) {
        const nlohmann::json* first = ReportOf(results[i]);
        const nlohmann::json* second = ReportOf(results[i + 1]);
        ASSERT_TRUE(first && second) << results[i].out << results[i + 1].out;
        nlohmann::json a = *first;
        nlohmann::json b = *second;
        a.erase("wallSeconds");
        b.erase("wallSeconds");
        EXPECT_EQ(a, b);
    }
}

TEST(AutoplayTest, WhatTheBotCannotPlayIsAnErrorWithItsReason) {
    TempDir data;
    const std::string dir = data.Path().string();
    struct Case {
        std::vector<std::string> args;
        std::string error;  // in the JSON error line, or on standard error for the command line
    };
    const std::vector<Case> cases{
        {{"--headless", "--data-dir", dir, "--autoplay"}, "autoplay needs a level: scene \"Start\" has no GameManager"},
        {{"--data-dir", dir, "--build-index", "1", "--autoplay"}, "--autoplay runs only with --headless"},
        {{"--headless", "--data-dir", dir, "--build-index", "1", "--autoplay", "--seconds", "5"},
         "give no --script, --frames or --seconds"},
        {{"--headless", "--data-dir", dir, "--build-index", "99", "--autoplay"}, "start scene not loaded"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunOrbita(c.args);
        SCOPED_TRACE(c.args.back() + " " + c.error);
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        std::string said = r.err;
        for (const auto& line : r.lines) said += line.is_object() ? line.value("error", "") : "";
        EXPECT_NE(said.find(c.error), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("report"), std::string::npos);
    }
}

TEST(AutoplayTest, WithoutALifeTheLevelNeverBeginsAndTheBotSaysWhy) {
    TempDir data;
    // No life, the next one 1000 s after the machine's now (where the runner's clock starts),
    // no unlimited window; then the bot on level 1.
    const std::string dir = data.Path().string();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    auto setup = RunOrbita({"--headless", "--data-dir", dir}, R"({"step":"setInt","key":"lm_first_time","value":1}
{"step":"setInt","key":"lm_current_lives","value":0}
{"step":"setInt","key":"lm_extra_slots","value":0}
{"step":"setString","key":"lm_reset_timestamp","value":")" + std::to_string(now.count() + 1000) + R"("}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
)");
    ASSERT_EQ(setup.exitCode, 0) << setup.out << setup.err;
    const RunResult r = RunOrbita({"--headless", "--data-dir", dir, "--build-index", "1", "--autoplay"});
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    EXPECT_NE(r.lines[0]["error"].get<std::string>().find("the level did not begin"), std::string::npos) << r.out;
    EXPECT_EQ(r.lines[0]["board"]["width"], 8) << "the board is dumped with the error";
}
