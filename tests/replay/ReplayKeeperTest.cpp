// The keeper holds each level's last play and best win, and hands only first and better wins to
// the services' submitter.

#include <gtest/gtest.h>

#include <map>

#include "engine/platform/ReplaySubmitter.h"
#include "engine/runtime/Engine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayKeeper.h"

using namespace orbita::replay;

namespace {

class MapShelf final : public ReplayShelf {
public:
    explicit MapShelf(std::map<std::string, std::string>& kept) : m_kept(kept) {}
    std::optional<std::string> Read(const std::string& name) const override {
        const auto it = m_kept.find(name);
        return it == m_kept.end() ? std::nullopt : std::optional(it->second);
    }
    bool Write(const std::string& name, const std::string& text, std::string&) override {
        m_kept[name] = text;
        return true;
    }

private:
    std::map<std::string, std::string>& m_kept;
};

struct Submitted final : engine::ReplaySubmitter {
    void SubmitReplay(std::string replay) override { replays.push_back(std::move(replay)); }
    std::vector<std::string> replays;
};

Replay Play(bool won, std::int64_t score) {
    Replay r;
    r.level = "Level 4";
    r.levelHash = "fnv1a64:0123456789abcdef";
    r.result = {.won = won, .score = score, .stars = won ? 1 : 0, .movesLeft = 0, .timeLeft = {}, .endFrame = 10};
    return r;
}

std::int64_t ScoreIn(const std::optional<std::string>& text) {
    std::string error;
    const auto r = text ? ReplayFile::Read(*text, error) : std::nullopt;
    return r ? r->result.score : -1;
}

}  // namespace

// What reaches the server is the host's affair (tests/replay/DealtPlayTest): the keeper submits none.
TEST(ReplayKeeper, KeepsTheLastPlayAndTheBestWinAndSubmitsNone) {
    engine::Engine engine({.echoLog = false});
    Submitted submitted;
    engine.SetService<engine::ReplaySubmitter>(&submitted);
    std::map<std::string, std::string> kept;
    ReplayKeeper keeper(std::make_unique<MapShelf>(kept), engine);
    struct Step {
        bool won;
        std::int64_t score;
        std::int64_t best;  // -1: none kept
    };
    const Step steps[] = {
        {false, 500, -1},  // a loss is only the last play
        {true, 100, 100},  // the first win
        {true, 90, 100},   // a lower win leaves the best
        {true, 100, 100},  // the same score is no better
        {true, 120, 120},  // a better win
        {false, 900, 120},
    };
    for (const Step& s : steps) {
        keeper.Keep(Play(s.won, s.score));
        EXPECT_EQ(ScoreIn(keeper.LastPlay("Level 4")), s.score);
        EXPECT_EQ(ScoreIn(keeper.BestWin("Level 4")), s.best);
    }
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_TRUE(submitted.replays.empty());
}

TEST(ReplayKeeper, ADamagedBestCountsAsNone) {
    engine::Engine engine({.echoLog = false});
    std::map<std::string, std::string> kept{{ReplayKeeper::BestName("Level 4"), "not a replay"}};
    ReplayKeeper keeper(std::make_unique<MapShelf>(kept), engine);
    keeper.Keep(Play(true, 10));
    EXPECT_EQ(ScoreIn(keeper.BestWin("Level 4")), 10);
}
