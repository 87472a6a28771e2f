// The runner's replays from outside: `--autoplay --record` writes the bot's play, `--replay`
// plays it back with the bot's report and "matches", and refuses what does not hold.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

class ReplayRunner : public testing::Test {
protected:
    void SetUp() override {
        m_recorded = RunOrbita({"--headless", "--data-dir", (m_dir.Path() / "data").string(), "--build-index", "2",
                                "--seed", "4", "--autoplay", "--record", File().string()});
        ASSERT_EQ(m_recorded.exitCode, 0) << m_recorded.out << m_recorded.err;
    }
    std::filesystem::path File() const { return m_dir.Path() / "level2.replay"; }

    TempDir m_dir;
    RunResult m_recorded;
};

}  // namespace

TEST_F(ReplayRunner, PlaysTheBotsPlayBackWithItsReport) {
    const RunResult played = RunOrbita({"--headless", "--replay", File().string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    ASSERT_EQ(played.lines.size(), 1u);
    auto report = played.lines[0]["report"];
    EXPECT_EQ(report["matches"], true);
    auto bot = m_recorded.lines.at(0)["report"];
    // The same report but for the wall clock and the new member.
    for (auto* r : {&report, &bot}) r->erase("wallSeconds");
    report.erase("matches");
    EXPECT_EQ(report, bot);
}

TEST_F(ReplayRunner, AnEditedResultIsReportedAsNotMatchingAndRefused) {
    std::string text = ReadAll(File());
    const auto at = text.find("\"score\":", text.rfind("{\"result\""));
    text.insert(at + 8, "1");
    WriteAll(File(), text);
    const RunResult played = RunOrbita({"--headless", "--replay", File().string()});
    EXPECT_EQ(played.exitCode, 2);
    ASSERT_EQ(played.lines.size(), 2u) << played.out;
    EXPECT_EQ(played.lines[0]["report"]["matches"], false);
    EXPECT_NE(played.lines[1]["error"].get<std::string>().find("the replay records"), std::string::npos);
}

TEST_F(ReplayRunner, RefusalsExitWithTwoAndSayWhy) {
    // A fifo nobody writes would hold an open until a writer came: it is refused unopened.
    const auto fifo = m_dir.Path() / "fifo.replay";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--headless", "--replay", (m_dir.Path() / "missing").string()}, "missing: file not found"},
        {{"--headless", "--replay", fifo.string()}, "fifo.replay: not a plain file (a fifo)"},
        {{"--headless", "--replay", m_dir.Path().string()}, ": not a plain file (a folder)"},
        {{"--headless", "--replay", File().string(), "--seed", "3"}, "--replay plays its own level"},
        {{"--headless", "--build-index", "1", "--record", File().string()}, "--record writes the bot's play"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunOrbita(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

TEST(ReplayKeeping, TheDataFolderKeepsEachLevelsLastPlayAndBestWin) {
    TempDir dir;
    const auto data = dir.Path() / "data";
    long best = -1;
    nlohmann::json last;
    for (const char* seed : {"1", "2", "3", "4"}) {
        const RunResult r =
            RunOrbita({"--headless", "--data-dir", data.string(), "--build-index", "1", "--seed", seed, "--autoplay"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        last = r.lines.at(0)["report"];
        if (last["won"] == true) best = std::max(best, last["score"].get<long>());
    }
    ASSERT_GE(best, 0) << "no seed won level 1";
    const auto score = [&](const char* name) {
        const RunResult r = RunOrbita({"--headless", "--replay", (data / "replays" / name).string()});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r.lines.empty() ? -1 : r.lines[0]["report"]["score"].get<long>();
    };
    EXPECT_EQ(score("Level 1.best.replay"), best);
    EXPECT_EQ(score("Level 1.last.replay"), last["score"].get<long>());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "replays"), {}), 2);
}

TEST(ReplayKeeping, AScriptedPlayThatClicksItsButtonsKeepsAReplayThatMatches) {
    // Level 2 counts seconds: begun by a click and left to run out, it ends at its lose window.
    TempDir dir;
    const auto data = dir.Path() / "data";
    const RunResult r = RunOrbita({"--headless", "--data-dir", data.string(), "--build-index", "2", "--seed", "3"},
                                  R"({"step":"frames","n":30}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":70}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const RunResult played = RunOrbita({"--headless", "--replay", (data / "replays" / "Level 2.last.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.lines.at(0)["report"]["matches"], true);
    EXPECT_EQ(played.lines.at(0)["report"]["won"], false);
}

TEST(ReplayKeeping, ALevelLoadedByAScriptIsRecordedFromItsFirstFrame) {
    // The level's first frame draws too: a recording begun a frame late plays back elsewhere.
    TempDir dir;
    const auto data = dir.Path() / "data";
    const RunResult r = RunOrbita({"--headless", "--data-dir", data.string(), "--seed", "4"},
                                  "{\"step\":\"load\",\"buildIndex\":1}\n{\"step\":\"autoplay\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const RunResult played = RunOrbita({"--headless", "--replay", (data / "replays" / "Level 1.last.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.lines.at(0)["report"]["matches"], true);
}

namespace {

// The header's screen member taken out, as in the files of builds before the screen could vary.
std::string WithoutScreen(std::string text) {
    const auto at = text.find(",\"screen\":{");
    if (at == std::string::npos) return text;
    return text.erase(at, text.find('}', at) + 1 - at);
}

}  // namespace

// A play on a tall phone holds its screen and plays back on it; without it, a file reads as one
// made on the 540 × 960 screen, which is what an older build's file was.
TEST(ReplayScreens, APlayPlaysBackOnTheScreenItWasRecordedOn) {
    struct Case {
        const char* screen;
        const char* header;   // what the header says of the screen
        bool matchesWithout;  // played back as an older file, with no screen in its header
    };
    const Case cases[] = {
        {"540x960", R"("screen":{"height":960.0,"safeTop":0.0,"safeBottom":0.0})", true},
        {"540x1260", R"("screen":{"height":1260.0,"safeTop":0.0,"safeBottom":0.0})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TempDir dir;
        const auto file = dir.Path() / "level1.replay";
        const RunResult recorded =
            RunOrbita({"--headless", "--data-dir", (dir.Path() / "data").string(), "--screen", c.screen,
                       "--build-index", "1", "--seed", "4", "--autoplay", "--record", file.string()});
        ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
        const std::string text = ReadAll(file);
        EXPECT_NE(text.substr(0, text.find('\n')).find(c.header), std::string::npos) << text.substr(0, 600);
        const RunResult played = RunOrbita({"--headless", "--replay", file.string()});
        ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
        EXPECT_EQ(played.lines.at(0)["report"]["matches"], true);
        WriteAll(file, WithoutScreen(text));
        const RunResult old = RunOrbita({"--headless", "--replay", file.string()});
        EXPECT_EQ(old.exitCode == 0 && old.lines.at(0)["report"]["matches"] == true, c.matchesWithout) << old.out;
    }
}

// The phone turned, or its toolbars gone, in the middle of a level: the resize is an input of
// the play, and playback lays out on each screen at the frame it came.
TEST(ReplayScreens, AResizeInThePlayIsPlayedBackAtItsFrame) {
    TempDir dir;
    const auto data = dir.Path() / "data";
    const RunResult r =
        RunOrbita({"--headless", "--data-dir", data.string(), "--seed", "4"},
                  "{\"step\":\"load\",\"buildIndex\":1}\n"
                  "{\"step\":\"screen\",\"width\":390,\"height\":844,\"safeTop\":47,\"safeBottom\":34}\n"
                  "{\"step\":\"autoplay\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NEAR(r.lines.at(0)["screen"]["height"].get<double>(), 540.0 * 844 / 390, 0.01);
    const std::string text = ReadAll(data / "replays" / "Level 1.last.replay");
    EXPECT_NE(text.find(",\"z\","), std::string::npos) << text.substr(0, 800);
    const RunResult played = RunOrbita({"--headless", "--replay", (data / "replays" / "Level 1.last.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.lines.at(0)["report"]["matches"], true);
}
