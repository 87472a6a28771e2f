// Real replays, written by the runner's bot, checked by the server's own playback: the bot's
// win is ranked with the score the server reached, and edited copies are refused.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/FakeClock.h"
#include "server/DeviceToken.h"
#include "server/GameReplayVerifier.h"
#include "server/ServicesApi.h"
#include "server/SqliteStore.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

using nlohmann::json;

struct BotWin {
    std::string replay;
    json report;
};

// The bot's play of level 1, as `--autoplay --record` writes it.
BotWin RecordLevelOne(const testing_support::TempDir& dir, int seed) {
    const std::filesystem::path file = dir.Path() / ("level1-" + std::to_string(seed) + ".replay");
    const auto run = testing_support::RunOrbita({"--headless", "--build-index", "1", "--seed", std::to_string(seed),
                                                 "--data-dir", (dir.Path() / ("data" + std::to_string(seed))).string(),
                                                 "--autoplay", "--record", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return {text.str(), run.lines.empty() ? json() : run.lines.back()["report"]};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The replay with one line of it changed by `edit`, the line read as JSON.
std::string Edited(const std::string& replay, std::function<std::size_t(const std::vector<std::string>&)> which,
                   std::function<void(json&)> edit) {
    std::vector<std::string> lines = Lines(replay);
    const std::size_t at = which(lines);
    json line = json::parse(lines.at(at));
    edit(line);
    lines[at] = line.dump();
    return Join(lines);
}

class GameReplayVerifierTest : public ::testing::Test {
protected:
    testing_support::TempDir m_dir;
    engine::FakeClock m_clock;
    server::SqliteStore m_store{m_dir.Path() / "services.db", m_clock};
    server::GameReplayVerifier m_verifier{ORBITA_ASSETS_DIR};
    server::ServicesApi m_api{m_store, m_verifier, m_clock};
};

TEST_F(GameReplayVerifierTest, RanksTheBotsWinWithTheScoreTheServerReachedAndRefusesEditedCopies) {
    m_store.Migrate();
    const BotWin win = RecordLevelOne(m_dir, 3);
    ASSERT_EQ(win.report["won"], true) << win.report;
    const server::Answer registered = m_api.Register(R"({"name":"Bot Uno"})");
    ASSERT_EQ(registered.status, 201);
    const std::string bearer = "Bearer " + registered.body["token"].get<std::string>();

    const server::Answer accepted = m_api.Submit(bearer, win.replay);
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.body["level"], 1);
    EXPECT_EQ(accepted.body["score"], win.report["score"]);
    EXPECT_EQ(accepted.body["stars"], win.report["stars"]);
    const server::Answer board = m_api.Leaderboard(std::string_view("1"), bearer);
    EXPECT_EQ(board.body["me"], (json{{"rank", 1}, {"name", "Bot Uno"}, {"score", win.report["score"]}}));

    const auto header = [](const std::vector<std::string>&) { return std::size_t{0}; };
    const auto result = [](const std::vector<std::string>& lines) { return lines.size() - 1; };
    // The bot's first input taps the goal window's button; the second pointer down starts a swap.
    const auto secondDown = [](const std::vector<std::string>& lines) {
        int downs = 0;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            if (json::parse(lines[i])[1] == "d" && ++downs == 2) return i;
        }
        return std::size_t{0};
    };
    struct Case {
        const char* what;
        std::string replay;
        const char* reason;
    };
    const Case cases[] = {
        {"a higher score",
         Edited(win.replay, result, [](json& l) { l["result"]["score"] = l["result"]["score"].get<int>() + 10; }),
         "the replay records"},
        {"a swap moved a cell over", Edited(win.replay, secondDown, [](json& l) { l[2] = l[2].get<double>() + 60.0; }),
         "did not reach its end window"},
        {"another seed", Edited(win.replay, header, [](json& l) { l["seed"] = l["seed"].get<std::uint64_t>() + 1; }),
         "did not reach its end window"},
        {"another level version",
         Edited(win.replay, header, [](json& l) { l["levelHash"] = "fnv1a64:0000000000000000"; }),
         "another version of Level 1"},
        {"a cut file", win.replay.substr(0, win.replay.size() / 2), "truncated"},
    };
    for (const Case& c : cases) {
        const server::Answer refused = m_api.Submit(bearer, c.replay);
        EXPECT_EQ(refused.status, 422) << c.what << ": " << refused.body;
        EXPECT_NE(refused.body["error"].get<std::string>().find(c.reason), std::string::npos) << c.what;
    }
    EXPECT_EQ(m_store.Total(
                  m_store.FindPlayer(server::DeviceToken::Selector(registered.body["token"].get<std::string>()))->id),
              win.report["score"].get<std::int64_t>());
}

}  // namespace
}  // namespace server_test
