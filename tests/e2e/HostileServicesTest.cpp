// A hostile or broken services server against the game as players run it: through each bad
// answer the runner and the desktop window (off screen) go on drawing "Clasificación", and the
// won level on a dealt board that waited in the queue reaches the server once it answers as it
// should.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <memory>
#include <regex>

#include "tests/engine/platform/ScopedEnv.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::LoopbackHttpServer;
using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

struct Hostile {
    const char* name;
    // The request line's start whose first answer is hostile; all others are a good server's.
    const char* request;
    int status;
    std::string body;
    // Also played in the desktop window: one answer of each kind is enough there.
    bool desktop = false;
};

const char* SUBMIT = "POST /v1/replays ";
const char* RANKING = "GET /v1/leaderboard/total ";
const char* ACHIEVEMENTS = "GET /v1/achievements ";

const Hostile CASES[] = {
    {"RefusalErrorAnObject", SUBMIT, 422, R"({"error":{"code":502}})", true},
    {"RefusalErrorANumber", SUBMIT, 400, R"({"error":7})"},
    {"RefusalErrorNull", SUBMIT, 422, R"({"error":null})"},
    {"RefusalErrorAList", SUBMIT, 422, R"({"error":["a"]})"},
    {"RankingErrorAnObject", RANKING, 502, R"({"error":{"code":502}})", true},
    {"RankingErrorANumber", RANKING, 500, R"({"error":7})"},
    {"RankingErrorNull", RANKING, 503, R"({"error":null})"},
    {"RankingErrorAList", RANKING, 400, R"({"error":[1,2]})"},
    {"UnlockedAText", ACHIEVEMENTS, 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":"yes"}]})", true},
    {"UnlockedANumber", ACHIEVEMENTS, 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":1}]})"},
    {"UnlockedNull", ACHIEVEMENTS, 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":null}]})"},
    {"ARedirect", SUBMIT, 302, ""},
    {"AnHtmlPage", SUBMIT, 200, "<html><body>Bienvenido</body></html>", true},
    {"NoContent", SUBMIT, 204, ""},
    {"AVerdictMissingFields", SUBMIT, 200, R"({"score":4200})"},
    {"RankPast63Bits", RANKING, 200, R"({"entries":[{"rank":9223372036854775808,"name":"X","score":1}],"me":null})",
     true},
    {"RankPast64Bits", RANKING, 200, R"({"entries":[],"me":{"rank":18446744073709551615,"name":"X","score":1}})"},
};

// A good server's answers, the case's hostile one first.
LoopbackHttpServer::Handler Server(const Hostile& c, std::shared_ptr<std::atomic<bool>> hostileSent) {
    return [&c, hostileSent](const std::string& request) {
        if (request.starts_with(c.request) && !hostileSent->exchange(true))
            return LoopbackHttpServer::Answer(c.status, c.body);
        auto is = [&](const char* line) { return request.starts_with(line); };
        if (is("POST /v1/players ")) return LoopbackHttpServer::Answer(201, R"({"token":"abc","name":"Piloto 1"})");
        if (is(SUBMIT)) {
            return LoopbackHttpServer::Answer(
                200, R"({"level":1,"score":4200,"stars":2,"best":4200,"improved":true,"total":4200,"submission":1})");
        }
        if (is("POST /v1/deals ")) {
            // The level asked for, dealt a board.
            std::smatch level;
            std::regex_search(request, level, std::regex(R"("level":([0-9]+))"));
            return LoopbackHttpServer::Answer(
                200, R"({"level":)" + level[1].str() + R"(,"deal":8,"seed":"1","attempts":1})");
        }
        if (is(ACHIEVEMENTS)) {
            return LoopbackHttpServer::Answer(200,
                                              R"({"total":4200,"achievements":[{"id":"achievement_beginner",
                                                  "threshold":1,"unlocked":true}]})");
        }
        if (is(RANKING)) {
            return LoopbackHttpServer::Answer(200, R"({"entries":[{"rank":1,"name":"Piloto 1","score":4200}],
                                                       "me":{"rank":1,"name":"Piloto 1","score":4200},"around":[]})");
        }
        return LoopbackHttpServer::Answer(404, R"({"error":"no such path"})");
    };
}

// The runner reads "Clasificación" with its ranking step, once through the hostile answer and
// once more after the frames have gone on; the window opens the screen itself.
const char* RUNNER_SCRIPT = R"({"step":"ranking","board":"total","timeout":120}
{"step":"awaitServer","timeout":120}
{"step":"frames","n":30}
{"step":"ranking","board":"total","timeout":120}
{"step":"dump","what":"log"}
)";
const char* WINDOW_SCRIPT = R"({"step":"click","object":"LeaderboardButton"}
{"step":"awaitServer","timeout":120}
{"step":"frames","n":30}
{"step":"dump","what":"text","object":"StatusNote"}
{"step":"ranking","board":"total","timeout":120}
{"step":"frames","n":10}
{"step":"dump","what":"text","object":"Row0"}
{"step":"dump","what":"text","object":"TotalText"}
{"step":"dump","what":"log"}
)";

class HostileServicesTest : public testing::TestWithParam<Hostile> {
protected:
    // The bot's won level 1 on the board the server dealt before (seed 3), played while no
    // server answered: the win waits in the queue.
    static void SetUpTestSuite() {
        s_won = std::make_unique<TempDir>();
        std::string gone;
        {
            LoopbackHttpServer closed(std::string{});
            gone = closed.Url();
        }
        const auto bot =
            RunOrbita({"--headless", "--seed", "3", "--data-dir", s_won->Path().string(), "--services", gone},
                      R"({"step":"setString","key":"Services.Deal.1","value":"{\"deal\":7,\"seed\":\"3\"}"}
{"step":"load","buildIndex":1}
{"step":"autoplay"}
)");
        ASSERT_EQ(bot.exitCode, 0) << bot.out << bot.err;
        ASSERT_EQ(bot.lines.back()["report"]["won"], true) << bot.out;
    }
    static void TearDownTestSuite() { s_won.reset(); }

    // A copy of the won folder, so each run finds the win still queued.
    std::string WonFolder(const std::string& name) {
        const auto folder = m_data.Path() / name;
        std::filesystem::copy(s_won->Path(), folder, std::filesystem::copy_options::recursive);
        std::filesystem::remove(folder / "orbita.lock");
        return folder.string();
    }

    // Plays `script` against the case's server with `args`; its lines, checked in common.
    std::vector<nlohmann::json> Play(std::vector<std::string> args, const char* script, const std::string& name) {
        auto hostileSent = std::make_shared<std::atomic<bool>>(false);
        LoopbackHttpServer server(Server(GetParam(), hostileSent));
        for (const std::string& extra : {std::string("--data-dir"), WonFolder(name), std::string("--scene"),
                                         std::string("Main"), std::string("--services"), server.Url()}) {
            args.push_back(extra);
        }
        const auto r = RunOrbita(args, script);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(hostileSent->load()) << "the hostile answer was never asked for";
        if (r.lines.size() < 2) {
            ADD_FAILURE() << r.out << r.err;
            return {};
        }
        // The last ranking read, once the server had turned good.
        nlohmann::json ranking;
        for (const auto& line : r.lines) {
            if (line.contains("ranking")) ranking = line["ranking"];
        }
        EXPECT_EQ(ranking["me"], nlohmann::json({{"rank", 1}, {"name", "Piloto 1"}, {"score", 4200}})) << ranking;
        EXPECT_EQ(ranking["offline"], false);
        const std::string log = r.lines.back().value("log", nlohmann::json()).dump();
        EXPECT_NE(log.find("the server verified a replay: score 4200"), std::string::npos) << log;
        EXPECT_EQ(log.find("which is dropped"), std::string::npos) << log;
        const bool said =
            log.find("failed (") != std::string::npos || log.find("could not be read (") != std::string::npos;
        EXPECT_TRUE(said) << "the bad answer is said in the log: " << log;
        return r.lines;
    }

    TempDir m_data;
    static std::unique_ptr<TempDir> s_won;
};

std::unique_ptr<TempDir> HostileServicesTest::s_won;

class HostileServicesDesktopTest : public HostileServicesTest {};

std::vector<Hostile> DesktopCases() {
    std::vector<Hostile> cases;
    for (const Hostile& c : CASES) {
        if (c.desktop) cases.push_back(c);
    }
    return cases;
}

std::string NameOf(const testing::TestParamInfo<Hostile>& info) { return info.param.name; }

}  // namespace

TEST_P(HostileServicesTest, TheRunnerGoesOnAndDeliversTheWinOnceTheServerTurnsGood) {
    const auto lines = Play({"--headless"}, RUNNER_SCRIPT, "runner");
    ASSERT_EQ(lines.size(), 3u);
    // No line of a hostile ranking is shown: the last one seen, here none, marked offline.
    const auto& first = lines[0]["ranking"];
    const bool ranking = std::string_view(GetParam().request) == RANKING;
    EXPECT_EQ(first["offline"], ranking) << first;
    if (ranking) {
        EXPECT_EQ(first["entries"], nlohmann::json::array()) << first;
    }
}

TEST_P(HostileServicesDesktopTest, TheWindowGoesOnAndDeliversTheWinOnceTheServerTurnsGood) {
    // SDL opens the window off screen; its drivers leave allocations the leak checker cannot
    // place, as in scripts/e2e-desktop, while an abort still shows.
    engine::test::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    engine::test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    engine::test::ScopedEnv notifications("ORBITA_NOTIFICATIONS", "off");
    const char* asan = std::getenv("ASAN_OPTIONS");
    engine::test::ScopedEnv leaks("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str());
    const auto lines = Play({}, WINDOW_SCRIPT, "desktop");
    ASSERT_EQ(lines.size(), 5u);
    // A hostile ranking leaves the screen offline; it goes on drawing, and shows the good answer
    // once it came.
    const bool ranking = std::string_view(GetParam().request) == RANKING;
    EXPECT_EQ(lines[0]["text"]["active"], ranking) << lines[0];
    EXPECT_EQ(lines[2]["text"]["value"], "1. Piloto 1 · 4.200") << lines[2];
    EXPECT_EQ(lines[3]["text"]["value"], "Tu puesto: 1  ·  4.200 verificados") << lines[3];
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, HostileServicesTest, testing::ValuesIn(CASES), NameOf);
// One answer of each kind in the window.
INSTANTIATE_TEST_SUITE_P(OnePerKind, HostileServicesDesktopTest, testing::ValuesIn(DesktopCases()), NameOf);
