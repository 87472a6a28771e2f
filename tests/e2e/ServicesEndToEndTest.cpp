// The game's services client against the real services server: the bot's recorded win of
// level 1 is replayed by the server and comes back in "Clasificación" with the player's drawn
// name and the score; an edited copy sent by another player is refused and never ranked.

#include <gtest/gtest.h>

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

const char* SUBMIT_AND_RANK = R"({"step":"submitReplay","file":"%s"}
{"step":"awaitServer","timeout":120}
{"step":"ranking","board":"1","timeout":120}
{"step":"dump","what":"log"}
)";

std::string Script(const std::string& file) {
    std::string script = SUBMIT_AND_RANK;
    script.replace(script.find("%s"), 2, file);
    return script;
}

}  // namespace

TEST(ServicesEndToEndTest, TheServerRanksTheBotsWinAndRefusesAnEditedCopy) {
    TempDir dir;
    ServicesProcess server(dir.Path());
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";

    const std::string replay = (dir.Path() / "level1.replay").string();
    const auto bot = RunOrbita({"--headless", "--build-index", "1", "--seed", "3", "--data-dir",
                                (dir.Path() / "bot").string(), "--autoplay", "--record", replay});
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const json report = bot.lines.back()["report"];
    ASSERT_EQ(report["won"], true);

    const auto first = RunOrbita(
        {"--headless", "--data-dir", (dir.Path() / "ana").string(), "--services", server.Url()}, Script(replay));
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ASSERT_EQ(first.lines.size(), 2u) << first.out;
    const json ranking = first.lines[0]["ranking"];
    ASSERT_TRUE(ranking["me"].is_object()) << ranking;
    const std::string name = ranking["me"]["name"];
    EXPECT_TRUE(std::regex_match(name, std::regex("Piloto [1-9][0-9]{3}"))) << name;
    EXPECT_EQ(ranking["me"]["rank"], 1);
    EXPECT_EQ(ranking["me"]["score"], report["score"]);
    EXPECT_EQ(ranking["offline"], false);

    std::ifstream in(replay, std::ios::binary);
    std::stringstream original;
    original << in.rdbuf();
    const std::string edited = (dir.Path() / "edited.replay").string();
    std::ofstream(edited, std::ios::binary) << EditScore(original.str());
    const auto second = RunOrbita(
        {"--headless", "--data-dir", (dir.Path() / "eva").string(), "--services", server.Url()}, Script(edited));
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ASSERT_EQ(second.lines.size(), 2u) << second.out;
    EXPECT_NE(second.lines[1]["log"].dump().find("the server refused a replay, which is dropped: HTTP 422"),
              std::string::npos)
        << second.lines[1];
    const json after = second.lines[0]["ranking"];
    ASSERT_EQ(after["entries"].size(), 1u) << after;
    EXPECT_EQ(after["entries"][0]["name"], name);
    EXPECT_TRUE(after["me"].is_null()) << after;
}
