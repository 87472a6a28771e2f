// Real replays, written by the runner's bot on a board the server dealt, checked by the server's
// own playback on both stores: the bot's win is ranked with the score the server reached; edited
// copies, starting stores the game cannot reach and plays on boards not dealt are refused.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/FakeClock.h"
#include "server/DeviceToken.h"
#include "server/GameReplayVerifier.h"
#include "server/ServicesApi.h"
#include "tests/server/ApiFixture.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

using nlohmann::json;

struct BotWin {
    std::string replay;
    json report;
};

// The bot's play of level 1, as `--autoplay --record` writes it, on a screen of that viewport.
BotWin RecordLevelOne(const testing_support::TempDir& dir, std::uint64_t seed, const char* screen = "540x960") {
    const std::filesystem::path file = dir.Path() / ("level1-" + std::to_string(seed) + ".replay");
    const auto run = testing_support::RunOrbita({"--headless", "--build-index", "1", "--seed", std::to_string(seed),
                                                 "--data-dir", (dir.Path() / ("data" + std::to_string(seed))).string(),
                                                 "--screen", screen, "--autoplay", "--record", file.string()});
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

// The replay with `entry` added to the starting store its header carries.
std::string WithStoreEntry(const std::string& replay, const json& entry) {
    return Edited(
        replay, [](const std::vector<std::string>&) { return std::size_t{0}; },
        [&](json& header) { header["store"].push_back(entry); });
}

class GameReplayVerifierTest : public ApiFixture {
protected:
    void SetUp() override { OpenApi(m_clock, m_verifier); }

    testing_support::TempDir m_dir;
    engine::FakeClock m_clock;
    server::GameReplayVerifier m_verifier{ORBITA_ASSETS_DIR};
};

TEST_P(GameReplayVerifierTest, RanksTheBotsWinOnADealtBoardAndRefusesEverythingElse) {
    const std::string bearer = Register("Bot Uno");
    // The bot's own choice of board is not one the server dealt.
    const BotWin undealt = RecordLevelOne(m_dir, 3);
    const server::Answer refused = m_api->Submit(bearer, undealt.replay);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(refused.body["error"], "the board was not dealt to this player");

    const server::Answer deal = m_api->Deal(bearer, R"({"level":1})");
    ASSERT_EQ(deal.status, 200) << deal.body;
    const BotWin win = RecordLevelOne(m_dir, std::stoull(deal.body["seed"].get<std::string>()));
    ASSERT_EQ(win.report["won"], true) << win.report;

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
        int status;
        const char* reason;
        // A second reason that also answers the case, where which one depends on the board dealt.
        const char* otherReason = nullptr;
    };
    const Case cases[] = {
        {"a higher score",
         Edited(win.replay, result, [](json& l) { l["result"]["score"] = l["result"]["score"].get<int>() + 10; }), 422,
         "the replay records"},
        // The moved swap plays another game: on most boards it never reaches the recorded end, on
        // some it ends with another result.
        {"a swap moved a cell over", Edited(win.replay, secondDown, [](json& l) { l[2] = l[2].get<double>() + 60.0; }),
         422, "did not reach its end window", "the replay records"},
        {"another seed", Edited(win.replay, header, [](json& l) { l["seed"] = l["seed"].get<std::uint64_t>() + 1; }),
         403, "not dealt"},
        {"another level version",
         Edited(win.replay, header, [](json& l) { l["levelHash"] = "fnv1a64:0000000000000000"; }), 422,
         "another version of Level 1"},
        {"a cut file", win.replay.substr(0, win.replay.size() / 2), 422, "truncated"},
        {"booster uses beyond a shop pack", WithStoreEntry(win.replay, {"boosterOneValue", "i", 4}), 422,
         "\"boosterOneValue\" holds 4"},
        {"the largest booster count", WithStoreEntry(win.replay, {"boosterThreeValue", "i", 2147483647}), 422,
         "\"boosterThreeValue\""},
        {"lives beyond every slot", WithStoreEntry(win.replay, {"lm_current_lives", "i", 8}), 422,
         "\"lm_current_lives\""},
        {"a negative coin count", WithStoreEntry(win.replay, {"coinValue", "i", -1}), 422, "\"coinValue\""},
        {"a key the level does not read", WithStoreEntry(win.replay, {"Services.Token", "s", "x"}), 422,
         "\"Services.Token\""},
    };
    for (const Case& c : cases) {
        const server::Answer answer = m_api->Submit(bearer, c.replay);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        const std::string reason = answer.body["error"].get<std::string>();
        EXPECT_TRUE(reason.find(c.reason) != std::string::npos ||
                    (c.otherReason && reason.find(c.otherReason) != std::string::npos))
            << c.what << ": " << answer.body;
    }

    // A full pack of each booster is in reach, and the bot never uses one: the same win.
    const std::string inReach = WithStoreEntry(win.replay, {"boosterOneValue", "i", 3});
    const server::Answer accepted = m_api->Submit(bearer, inReach);
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.body["level"], 1);
    EXPECT_EQ(accepted.body["score"], win.report["score"]);
    EXPECT_EQ(accepted.body["stars"], win.report["stars"]);
    EXPECT_EQ(accepted.body["attempts"], 1);
    EXPECT_EQ(m_api->Submit(bearer, inReach).body, accepted.body);
    EXPECT_EQ(m_api->Submit(bearer, win.replay).status, 409);
    // Another player's copy of the win is not a board dealt to them.
    EXPECT_EQ(m_api->Submit(Register("Ladron"), inReach).status, 403);

    const server::Answer board = m_api->Leaderboard(std::string_view("1"), bearer);
    EXPECT_EQ(
        board.body["me"],
        (json{{"rank", 1}, {"name", "Bot Uno"}, {"score", win.report["score"]}, {"attempts", 1}, {"dealt", true}}));
    EXPECT_EQ(board.body["entries"].size(), 1u);
}

// A play on a tall phone is laid out there, and the server plays it back on the screen its header
// names; read as a play on the 540 × 960 screen, its taps land elsewhere.
TEST_P(GameReplayVerifierTest, RanksAWinPlayedOnATallPhone) {
    const std::string bearer = Register("Bot Alto");
    const server::Answer deal = m_api->Deal(bearer, R"({"level":1})");
    ASSERT_EQ(deal.status, 200) << deal.body;
    const BotWin win = RecordLevelOne(m_dir, std::stoull(deal.body["seed"].get<std::string>()), "390x844");
    ASSERT_EQ(win.report["won"], true) << win.report;
    const std::string asIfShort = Edited(
        win.replay, [](const std::vector<std::string>&) { return std::size_t{0}; },
        [](json& header) { header.erase("screen"); });
    EXPECT_EQ(m_api->Submit(bearer, asIfShort).status, 422);
    const server::Answer accepted = m_api->Submit(bearer, win.replay);
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(accepted.body["score"], win.report["score"]);
}

INSTANTIATE_TEST_SUITE_P(Stores, GameReplayVerifierTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
