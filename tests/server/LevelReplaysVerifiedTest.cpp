// Every level of the second map, played by the runner's bot on a board the server dealt, is
// played back by the server's own verifier and ranked with the bot's score and stars, won or lost.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/FakeClock.h"
#include "server/GameReplayVerifier.h"
#include "server/ServicesApi.h"
#include "tests/server/ApiFixture.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

using nlohmann::json;

class LevelReplaysVerifiedTest : public ApiFixture {
protected:
    void SetUp() override { OpenApi(m_clock, m_verifier); }

    testing_support::TempDir m_dir;
    engine::FakeClock m_clock;
    server::GameReplayVerifier m_verifier{ORBITA_ASSETS_DIR};
};

TEST_P(LevelReplaysVerifiedTest, TheBotsPlayOfEachLevelOfTheSecondMapIsVerified) {
    const std::string bearer = Register("Bot Dos");
    for (int level = 31; level <= 50; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const server::Answer deal = m_api->Deal(bearer, json{{"level", level}}.dump());
        ASSERT_EQ(deal.status, 200) << deal.body;
        const std::string id = std::to_string(level);
        const std::filesystem::path file = m_dir.Path() / ("level" + id + ".replay");
        const auto run = testing_support::RunOrbita(
            {"--headless", "--build-index", id, "--seed", deal.body["seed"].get<std::string>(), "--data-dir",
             (m_dir.Path() / ("data" + id)).string(), "--autoplay", "--record", file.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_FALSE(run.lines.empty()) << run.out;
        const json report = run.lines.back()["report"];
        std::ifstream in(file, std::ios::binary);
        std::stringstream replay;
        replay << in.rdbuf();

        const server::Answer verified = m_api->Submit(bearer, replay.str());
        ASSERT_EQ(verified.status, 200) << verified.body;
        EXPECT_EQ(verified.body["level"], level);
        EXPECT_EQ(verified.body["score"], report["score"]);
        EXPECT_EQ(verified.body["stars"], report["stars"]);
    }
}

// The verifier plays replays alike over any store; one store keeps the run short.
INSTANTIATE_TEST_SUITE_P(Stores, LevelReplaysVerifiedTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
