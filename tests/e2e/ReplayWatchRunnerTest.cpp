// The "Repetición" buttons through the runner: they show only where a best win of the level is
// kept, ask the game's replay viewer for exactly that file, and leave the game where it was.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Opened in binary, so the text holds the file's exact bytes and can be compared whole with what
// the game hands to its viewer. A file that can't be opened gives an empty string, not a failure;
// the first test checks for that before relying on the kept win.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A data folder whose only kept win is the bot's of level 1.
class ReplayWatch : public testing::Test {
protected:
    // Runs once for the whole suite, so the bot plays its level a single time and the tests share
    // the folder it leaves. Exit code 0 only says that the run went through; that the bot also won
    // shows in `Best()` not being empty.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        const RunResult bot =
            RunOrbita({"--headless", "--data-dir", Data().string(), "--build-index", "1", "--seed", "7", "--autoplay"});
        ASSERT_EQ(bot.exitCode, 0) << bot.err;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::filesystem::path Data() { return s_dir->Path() / "data"; }
    static std::string Best() { return ReadAll(Data() / "replays" / "Level 1.best.replay"); }

    // Each script opens the suite's one folder, so whatever a run stores there is still there for
    // the runs after it. No level is given here: a script loads its own scene first.
    static RunResult Run(const std::string& script) {
        return RunOrbita({"--headless", "--data-dir", Data().string(), "--seed", "3"}, script);
    }

    // A pointer, so that the folder is made and removed by the suite's set-up and tear-down and
    // not at program start and exit. `Data()` and `Best()` dereference it and hold only between
    // the two.
    static inline TempDir* s_dir = nullptr;
};

// Keeps the order of the output: with two dump steps of one kind in a script, index 0 is the
// earlier and index 1 the later. Lines without the member are passed over, so other output does
// not shift the indexes.
std::vector<nlohmann::json> Dumps(const RunResult& r, const std::string& member) {
    std::vector<nlohmann::json> found;
    for (const auto& line : r.lines) {
        if (line.contains(member)) found.push_back(line[member]);
    }
    return found;
}

// Where the button is and what leaving must find as it was.
struct Place {
    const char* name;
    // Ends with a line break, since the tests append further steps straight after it.
    const char* show;    // the steps that bring the button's window up
    const char* won;     // the button on the won level's window or stop
    // Null where the place shows a single level's button; the tests then leave out the second dump
    // and expect one object instead of two.
    const char* notWon;  // the same button where nothing is won
};

// Only level 1 has a kept win, so on the map its stop is the one with a button and level 2's is
// the one without. The win window is brought up by a call, with no level played to its end.
const Place PLACES[] = {
    {"the map's stops", R"({"step":"load","scene":"World1"}
{"step":"seconds","s":1}
)",
     "ReplayButton1", "ReplayButton2"},
    {"the win window", R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"call","object":"MessageWindow","component":"MessageWindow","action":"ShowBackgroundWin","args":[true]}
{"step":"frames","n":2}
)",
     "ReplayWatchButton", nullptr},
};

}  // namespace

TEST_F(ReplayWatch, TheButtonShowsOnlyWhereABestWinIsKept) {
    // Without a kept win the checks below would fail for a reason that has nothing to do with the
    // buttons.
    ASSERT_FALSE(Best().empty());
    for (const Place& p : PLACES) {
        SCOPED_TRACE(p.name);
        std::string script = std::string(p.show) + R"({"step":"dump","what":"object","object":")" + p.won + "\"}\n";
        if (p.notWon) script += std::string(R"({"step":"dump","what":"object","object":")") + p.notWon + "\"}\n";
        const RunResult r = Run(script);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto objects = Dumps(r, "object");
        ASSERT_EQ(objects.size(), p.notWon ? 2u : 1u) << r.out;
        EXPECT_TRUE(objects[0]["active"].get<bool>()) << r.out;
        if (p.notWon) {
            EXPECT_FALSE(objects[1]["active"].get<bool>()) << r.out;
        }
    }
}

// The same steps as for level 1's win window, but on a level with no win in the folder: the window
// alone must not bring the button up.
TEST_F(ReplayWatch, AWinWindowOfALevelNeverWonHasNoButton) {
    const RunResult r = Run(R"({"step":"load","scene":"Level 2"}
{"step":"seconds","s":1}
{"step":"call","object":"MessageWindow","component":"MessageWindow","action":"ShowBackgroundWin","args":[true]}
{"step":"frames","n":2}
{"step":"dump","what":"object","object":"ReplayWatchButton"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto objects = Dumps(r, "object");
    ASSERT_EQ(objects.size(), 1u) << r.out;
    EXPECT_FALSE(objects[0]["active"].get<bool>());
}

TEST_F(ReplayWatch, PressingItAsksForThatLevelsBestWinAndLeavesTheGameAsItWas) {
    for (const Place& p : PLACES) {
        SCOPED_TRACE(p.name);
        // Put into the script twice, before the click and after it, so each member comes back as a
        // pair to compare.
        const std::string state = R"({"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)";
        const RunResult r = Run(std::string(p.show) + state + R"({"step":"click","object":")" + p.won + R"("}
{"step":"frames","n":1}
{"step":"dump","what":"watched"}
)" + state + R"({"step":"dump","what":"watched"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto watched = Dumps(r, "watched");
        ASSERT_EQ(watched.size(), 2u) << r.out;
        ASSERT_EQ(watched[0].size(), 1u) << r.out;
        EXPECT_EQ(watched[0][0]["level"], "Level 1");
        // The whole text is compared, so a replay of another play of the same level would not
        // pass.
        EXPECT_EQ(watched[0][0]["replay"].get<std::string>(), Best());
        EXPECT_TRUE(watched[1].empty()) << "asked once, taken once";
        for (const char* member : {"scene", "settings"}) {
            const auto dumps = Dumps(r, member);
            ASSERT_EQ(dumps.size(), 2u) << member;
            EXPECT_TRUE(dumps[0] == dumps[1]) << member << " changed";
        }
    }
}
