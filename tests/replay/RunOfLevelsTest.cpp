// A run as a player makes it: the start screen, the map, a level won, the map again and the next
// level, three times over on one engine. Every level after a run's first is dealt a seed mixed
// from the run's, from the whole of 64 bits; with the run's seed 1 the second and third levels'
// seeds lie at or above 2^63. Each kept win plays back alike in the runner (`--replay`) and in
// the replay library the services server checks plays with; the real server, which ranks only
// boards it dealt, refuses them handed over by hand: the run chose its seeds.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "engine/runtime/Engine.h"
#include "replay/GameEngine.h"
#include "replay/VerifyReplay.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/TempAssets.h"

namespace {

constexpr std::uint64_t RUN_SEED = 1;
constexpr int LEVELS = 3;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The steps of the script `text`, run on the host; false with what was printed.
bool Steps(orbita::app::ScriptRunner& runner, const std::string& text) {
    std::istringstream script(text);
    return runner.Run(script);
}

}  // namespace

TEST(RunOfLevelsTest, ThreeLevelsWonFromTheMapInOneRunPlayBackAndTheServerRanksNoneOfThem) {
    testing_support::TempDir dir;
    const auto data = dir.Path() / "data";
    std::vector<std::filesystem::path> kept;
    std::vector<long> scores;
    {
        orbita::app::GameHost host({.dataDir = data, .seed = RUN_SEED, .fakeClock = true, .recordPlatform = true});
        ASSERT_TRUE(host.StartScene(std::nullopt, std::nullopt));
        host.GetEngine().GetLog().SetEcho(false);
        std::ostringstream out;
        orbita::app::ScriptRunner runner(host, out);
        ASSERT_TRUE(Steps(runner, "{\"step\":\"click\",\"object\":\"PlayButton\"}\n{\"step\":\"seconds\",\"s\":1}\n"))
            << out.str();
        for (int level = 1; level <= LEVELS; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            // The map's stop of the level just opened, once the rocket has flown to it.
            ASSERT_TRUE(Steps(runner, "{\"step\":\"seconds\",\"s\":4}\n{\"step\":\"click\",\"object\":\"Open" +
                                          std::to_string(level) + "\"}\n{\"step\":\"seconds\",\"s\":2}\n"))
                << out.str();
            ASSERT_EQ(host.GetEngine().ActiveScene().Name(), "Level " + std::to_string(level));
            std::ostringstream report;
            {
                orbita::app::Autoplay bot(host, runner, RUN_SEED, report, orbita::app::Autoplay::Choice::Greedy);
                ASSERT_EQ(bot.Run(), 0) << report.str();
            }
            runner.SetAfterFrame({});
            const auto line = nlohmann::json::parse(report.str());
            ASSERT_EQ(line["report"]["won"], true) << report.str();
            scores.push_back(line["report"]["score"].get<long>());
            kept.push_back(data / "replays" / ("Level " + std::to_string(level) + ".best.replay"));
            ASSERT_TRUE(Steps(runner,
                              "{\"step\":\"seconds\",\"s\":2}\n{\"step\":\"click\",\"object\":\"MapButton\"}\n"
                              "{\"step\":\"frames\",\"n\":2}\n"))
                << out.str();
        }
    }
    // The seeds the run dealt, as the kept files hold them.
    bool high = false;
    for (const auto& file : kept) {
        const std::string text = ReadAll(file);
        const auto header = nlohmann::json::parse(text.substr(0, text.find('\n')), nullptr, false);
        ASSERT_TRUE(header.is_object() && header["seed"].is_number_unsigned()) << file;
        high = high || header["seed"].get<std::uint64_t>() >= (std::uint64_t{1} << 63);
    }
    EXPECT_TRUE(high) << "no level of the run was dealt a seed at or above 2^63";

    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto played = testing_support::RunOrbita({"--headless", "--replay", kept[i].string()});
        EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
        ASSERT_EQ(played.lines.size(), 1u) << played.out;
        EXPECT_EQ(played.lines[0]["report"]["matches"], true) << played.out;
        EXPECT_EQ(played.lines[0]["report"]["score"], scores[i]);
        // And every check along the way held, levels reached from the map one after another.
        const auto verdict = orbita::replay::VerifyReplay(ReadAll(kept[i]), orbita::replay::DefaultAssetsDir());
        EXPECT_EQ(verdict.partedFrame, -1) << verdict.error;
    }

    testing_support::ServicesProcess server(dir.Path());
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";
    std::string script;
    for (const auto& file : kept) script += R"({"step":"submitReplay","file":")" + file.string() + "\"}\n";
    script += "{\"step\":\"awaitServer\",\"timeout\":120}\n{\"step\":\"dump\",\"what\":\"log\"}\n";
    const auto sent = testing_support::RunOrbita(
        {"--headless", "--data-dir", (dir.Path() / "sender").string(), "--services", server.Url()}, script);
    ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    ASSERT_EQ(sent.lines.size(), 1u) << sent.out;
    const std::string log = sent.lines[0]["log"].dump();
    std::size_t refused = 0;
    for (auto at = log.find("which is dropped: HTTP 403"); at != std::string::npos;
         at = log.find("which is dropped: HTTP 403", at + 1)) {
        ++refused;
    }
    EXPECT_EQ(refused, kept.size()) << log;
    EXPECT_EQ(log.find("the server verified a replay"), std::string::npos) << log;
}
