// The game's services client against the real services server: the game asks for the board the
// server deals for level 1, plays it with the bot, and its win comes back in the level's ranking
// with the player's drawn name and the score; the bot's own recording on a seed it chose, and an
// edited copy of the ranked play, sent by another player, are refused and never ranked.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/TempAssets.h"

namespace {

using nlohmann::json;
using testing_support::RunOrbita;
using testing_support::ServicesProcess;
using testing_support::TempDir;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string EditScore(const std::string& replay) {
    std::vector<std::string> lines;
    std::stringstream in(replay);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    json result = json::parse(lines.back());
    result["result"]["score"] = result["result"]["score"].get<int>() + 1000;
    lines.back() = result.dump();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The board dealt for level 1 is asked for, played by the bot, reported and ranked.
const char* PLAY_THE_DEALT_BOARD = R"({"step":"awaitServer","timeout":120}
{"step":"load","buildIndex":1}
{"step":"autoplay"}
{"step":"frames","n":2}
{"step":"awaitServer","timeout":120}
{"step":"ranking","board":"1","timeout":120}
{"step":"dump","what":"log"}
)";

const char* SUBMIT_AND_RANK = R"({"step":"submitReplay","file":"%s"}
{"step":"awaitServer","timeout":120}
{"step":"ranking","board":"1","timeout":120}
{"step":"dump","what":"log"}
)";

std::string Submit(const std::string& file) {
    std::string script = SUBMIT_AND_RANK;
    script.replace(script.find("%s"), 2, file);
    return script;
}

bool Has(const json& line, const std::string& text) { return line.dump().find(text) != std::string::npos; }

}  // namespace

TEST(ServicesEndToEndTest, TheDealtBoardsWinRanksAndABoardTheServerNeverDealtIsRefused) {
    TempDir dir;
    ServicesProcess server(dir.Path());
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";
    const auto ana = dir.Path() / "ana";

    // A loss on a dealt board is reported too; the next board is dealt after it.
    json report = json::object();
    json ranking;
    for (int attempt = 0; attempt < 4 && report.value("won", false) != true; ++attempt) {
        const auto played =
            RunOrbita({"--headless", "--data-dir", ana.string(), "--services", server.Url()}, PLAY_THE_DEALT_BOARD);
        ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
        ASSERT_EQ(played.lines.size(), 3u) << played.out;
        report = played.lines[0]["report"];
        ranking = played.lines[1]["ranking"];
        const json& log = played.lines[2]["log"];
        EXPECT_TRUE(Has(log, "level 1 plays the board of deal")) << log;
        EXPECT_TRUE(Has(log, "the server verified a replay: score " + std::to_string(report["score"].get<int>())))
            << log;
    }
    ASSERT_EQ(report["won"], true) << "the bot lost every board it was dealt";
    ASSERT_TRUE(ranking["me"].is_object()) << ranking;
    const std::string name = ranking["me"]["name"];
    EXPECT_TRUE(std::regex_match(name, std::regex("Piloto [1-9][0-9]{3}"))) << name;
    EXPECT_EQ(ranking["me"]["rank"], 1);
    EXPECT_EQ(ranking["me"]["score"], report["score"]);
    EXPECT_EQ(ranking["me"]["dealt"], true) << ranking;
    EXPECT_GE(ranking["me"]["attempts"].get<int>(), 1) << ranking;
    EXPECT_EQ(ranking["offline"], false);

    // The bot's recording on a seed it chose, handed over by another player.
    const std::string chosen = (dir.Path() / "level1.replay").string();
    const auto bot = RunOrbita({"--headless", "--build-index", "1", "--seed", "3", "--data-dir",
                                (dir.Path() / "bot").string(), "--autoplay", "--record", chosen});
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    ASSERT_EQ(bot.lines.back()["report"]["won"], true);
    const std::string edited = (dir.Path() / "edited.replay").string();
    std::ofstream(edited, std::ios::binary) << EditScore(ReadAll(ana / "replays" / "Level 1.best.replay"));
    struct Case {
        std::string file;
        const char* refused;
    };
    for (const Case& c : {Case{chosen, "which is dropped: HTTP 403"}, Case{edited, "which is dropped: HTTP "}}) {
        SCOPED_TRACE(c.file);
        const auto sent = RunOrbita(
            {"--headless", "--data-dir", (dir.Path() / "eva").string(), "--services", server.Url()}, Submit(c.file));
        ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
        ASSERT_EQ(sent.lines.size(), 2u) << sent.out;
        EXPECT_TRUE(Has(sent.lines[1]["log"], c.refused)) << sent.lines[1];
        const json after = sent.lines[0]["ranking"];
        ASSERT_EQ(after["entries"].size(), 1u) << after;
        EXPECT_EQ(after["entries"][0]["name"], name);
        EXPECT_TRUE(after["me"].is_null()) << after;
    }
}

TEST(ServicesEndToEndTest, PlayingAgainAtOnceAndGoingOnToTheNextLevelPlayDealtBoards) {
    // The end window's button waits for the next play's board: neither the attempt after a loss
    // nor the next level starts on a board of its own, which would never rank.
    TempDir dir;
    ServicesProcess server(dir.Path());
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";
    // Level 14 counts moves, and the bot loses it about half the time; level 1 it wins.
    const char* script = R"({"step":"setInt","key":"LevelIndex","value":14}
{"step":"awaitServer","timeout":120}
{"step":"load","buildIndex":14}
{"step":"autoplay"}
{"step":"seconds","s":1.5}
{"step":"click","object":"MessageButton"}
{"step":"awaitServer","timeout":120}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"log"}
)";
    bool lost = false;
    for (int run = 0; run < 12 && !lost; ++run) {
        const auto played =
            // One player throughout: registrations from one address are rate limited.
            RunOrbita({"--headless", "--data-dir", (dir.Path() / "player").string(), "--services", server.Url()},
                      script);
        ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
        ASSERT_EQ(played.lines.size(), 3u) << played.out;
        const json& log = played.lines[2]["log"];
        const auto boardsOf = [&](const std::string& level) {
            return std::count_if(log.begin(), log.end(), [&](const json& line) {
                return line.get<std::string>().find("level " + level + " plays the board of deal") != std::string::npos;
            });
        };
        ASSERT_EQ(boardsOf("14"), 1 + (played.lines[0]["report"]["won"] == true ? 0 : 1)) << log;
        if (played.lines[0]["report"]["won"] == true) {
            // The next level: its board was asked for once the win was reported.
            EXPECT_EQ(played.lines[1]["scene"]["buildIndex"], 15);
            EXPECT_EQ(boardsOf("15"), 1) << log;
            continue;
        }
        // Played again at once: the loss was reported first, and the new attempt has its board.
        lost = true;
        EXPECT_EQ(played.lines[1]["scene"]["buildIndex"], 14);
        EXPECT_TRUE(Has(log, "the server verified a replay")) << log;
        EXPECT_FALSE(Has(log, "this play does not rank")) << log;
    }
    EXPECT_TRUE(lost) << "the bot won every board of level 14 it was dealt";
}
