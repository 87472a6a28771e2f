// The bot's plays of levels 1 to 50 with seeds 1 to 10, recorded, written, read back and played
// on engines of their own, reach in every case the result the bot reported. The plays run in
// this process, a few at a time, which also has the checks run side by side as a server's would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"
#include "tests/replay/BotReplay.h"
#include "tests/replay/InParallel.h"

using namespace orbita::replay;

namespace {

constexpr int LEVELS = 50;
constexpr int SEEDS = 10;

// Every entry the same key, kind and value, in the same order.
bool SameStore(const std::vector<engine::SettingsStore::Entry>& a, const std::vector<engine::SettingsStore::Entry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.key == y.key && x.kind == y.kind && x.i == y.i && x.s == y.s &&
               (x.f == y.f || (std::isnan(x.f) && std::isnan(y.f)));
    });
}

// Empty when the case holds; else what went wrong.
std::string CheckCase(int level, int seed) {
    // A player's coins and save record, so that the header's store has entries of two kinds.
    const auto play = testing_support::RecordBotPlay(level, static_cast<std::uint64_t>(seed), [&](auto& store) {
        store.SetInt("coinValue", 500 + seed);
        store.SetString("KeySave", R"({"indexLevel":3,"scoreLevel":1200,"starLevel":2,"nota":"Año"})");
    });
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
    if (again->events != play.replay->events || again->result != recorded || again->checks.empty() ||
        again->checks != play.replay->checks) {
        return "read back differs from what was written";
    }
    if (play.replay->store.size() < 2 || !SameStore(again->store, play.replay->store)) {
        return "the store read back differs from the one written";
    }
    if (again->seed != play.replay->seed || again->clockTicks != play.replay->clockTicks ||
        again->engineTime != play.replay->engineTime || again->timeScale != play.replay->timeScale) {
        return "the header read back differs from the one written";
    }
    const ReplayVerdict verdict = VerifyReplay(text, DefaultAssetsDir());
    if (!verdict.ok) return "played back: " + verdict.error;
    if (verdict.score != recorded.score || verdict.level != level) return "the verdict names another play";
    if (verdict.partedFrame != -1) return "a check differs at frame " + std::to_string(verdict.partedFrame);
    // What the server charges a play by.
    if (verdict.frames < recorded.endFrame) return "the check counts fewer frames than the play took";
    return {};
}

}  // namespace

TEST(ReplayRoundTrip, EveryLevelAndSeedPlaysBackToTheBotsResult) {
    std::vector<std::pair<int, int>> cases;
    for (int level = 1; level <= LEVELS; ++level) {
        for (int seed = 1; seed <= SEEDS; ++seed) cases.emplace_back(level, seed);
    }
    const auto failures = testing_support::InParallel(
        cases.size(), [&](std::size_t i) { return CheckCase(cases[i].first, cases[i].second); },
        [&](std::size_t i) {
            return "level " + std::to_string(cases[i].first) + " seed " + std::to_string(cases[i].second);
        });
    for (const auto& f : failures) ADD_FAILURE() << f;
}
