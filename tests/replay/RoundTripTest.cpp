// The bot's plays of levels 1 to 30 with seeds 1 to 10, recorded, written, read back and played
// on engines of their own, reach in every case the result the bot reported. The plays run in
// this process, a few at a time, which also has the checks run side by side as a server's would.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"
#include "tests/replay/BotReplay.h"

using namespace orbita::replay;

namespace {

constexpr int LEVELS = 30;
constexpr int SEEDS = 10;

// Empty when the case holds; else what went wrong.
std::string CheckCase(int level, int seed) {
    const auto play = testing_support::RecordBotPlay(level, static_cast<std::uint64_t>(seed));
    if (play.status != 0 || !play.replay) return "the bot's play: " + play.output;
    const auto report = nlohmann::json::parse(play.output, nullptr, false);
    const ReplayResult& recorded = play.replay->result;
    if (report.is_discarded() || report["report"]["score"] != recorded.score ||
        report["report"]["won"] != recorded.won || report["report"]["stars"] != recorded.stars) {
        return "the recording's result differs from the report " + play.output;
    }
    const std::string text = ReplayFile::Write(*play.replay);
    std::string error;
    const auto again = ReplayFile::Read(text, error);
    if (!again) return "read back: " + error;
    if (again->events != play.replay->events || again->result != recorded ||
        again->store.size() != play.replay->store.size())
        return "read back differs from what was written";
    const ReplayVerdict verdict = VerifyReplay(text, DefaultAssetsDir());
    if (!verdict.ok) return "played back: " + verdict.error;
    if (verdict.score != recorded.score || verdict.level != level) return "the verdict names another play";
    return {};
}

}  // namespace

TEST(ReplayRoundTrip, EveryLevelAndSeedPlaysBackToTheBotsResult) {
    std::vector<std::pair<int, int>> cases;
    for (int level = 1; level <= LEVELS; ++level) {
        for (int seed = 1; seed <= SEEDS; ++seed) cases.emplace_back(level, seed);
    }
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < cases.size(); i = next++) {
                const auto [level, seed] = cases[i];
                if (std::string failure = CheckCase(level, seed); !failure.empty()) {
                    std::lock_guard lock(mutex);
                    failures.push_back("level " + std::to_string(level) + " seed " + std::to_string(seed) + ": " +
                                       failure);
                }
            }
        });
    }
    for (auto& t : pool) t.join();
    for (const auto& f : failures) ADD_FAILURE() << f;
}
