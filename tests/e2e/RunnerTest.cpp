// The headless runner from outside: options, script steps, dumps and the store between runs.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {
// Builds the arguments for a run against the test's own data directory. What a case adds goes
// last, so an option and its value, such as {"--scene", "Nowhere"}, stay next to each other behind
// the common part.
std::vector<std::string> Headless(const TempDir& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.Path().string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}
}  // namespace

TEST(RunnerTest, KeysWrittenByOneRunAreReadByTheNextWithTheSameDataDir) {
    TempDir data;
    // The two runs are separate calls that share only the data directory, so whatever the second
    // one prints must have come from the store the first one left there.
    auto first = RunOrbita(Headless(data), R"({"step":"setInt","key":"coinValue","value":503}
{"step":"setFloat","key":"pointNavigationScrollBar","value":0.25}
{"step":"setString","key":"LevelOld","value":"Level 2"}
{"step":"frames","n":1}
)");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = RunOrbita(Headless(data), R"({"step":"dump","what":"settings"})");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(second.lines.size(), 1u);
    // The whole object is compared, so a stray extra key fails as surely as a lost one. The type
    // name around each value matters too: an int that came back as a float would sit under
    // "float". 0.25 has an exact binary form, so plain equality is enough for it.
    EXPECT_EQ(second.lines[0], nlohmann::json::parse(R"({"settings":{
        "LevelOld":{"string":"Level 2"},"coinValue":{"int":503},"pointNavigationScrollBar":{"float":0.25}}})"));
}

TEST(RunnerTest, DumpsShowSceneTextObjectAndLog) {
    TempDir data;
    // Six steps give five lines, because deleteAll prints nothing. It has to come before the
    // settings dump, which is then expected to be empty.
    auto r = RunOrbita(Headless(data), R"({"step":"dump","what":"scene"}
{"step":"dump","what":"text","object":"TitleText"}
{"step":"dump","what":"object","object":"Main Camera"}
{"step":"deleteAll"}
{"step":"dump","what":"log"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    // Member order is checked on the raw text, because a parsed nlohmann::json object sorts its
    // keys and would hide it.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), R"({"scene":{"name":"Start","buildIndex":0}})")
        << "one object per line, members in the documented order";
    EXPECT_EQ(r.lines[1]["text"]["value"], "Orbita");
    EXPECT_EQ(r.lines[1]["text"]["active"], true);
    EXPECT_EQ(r.lines[2]["object"]["components"], nlohmann::json::parse(R"(["Camera"])"));
    EXPECT_EQ(r.lines[2]["object"]["position"], nlohmann::json::parse("[0.0,0.0,-10.0]"));
    // Only the type is checked here: what the log holds after a plain start is not this test's
    // concern.
    EXPECT_TRUE(r.lines[3]["log"].is_array());
    EXPECT_EQ(r.lines[4], nlohmann::json::parse(R"({"settings":{}})"));
}

TEST(RunnerTest, ABadStepNamesItsLineAndStopsTheRunWithStatusTwo) {
    TempDir data;
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"{\"step\":\"frames\",\"n\":1}\n{\"step\":\"fly\"}\n{\"step\":\"dump\",\"what\":\"scene\"}\n",
         "line 2: unknown step \"fly\""},
        {"not json\n", "line 1: not a JSON object"},
        {"{\"step\":\"click\",\"object\":\"Nobody\"}\n", "line 1: no active object \"Nobody\" with a Button"},
        {"{\"step\":\"load\",\"scene\":\"../etc\"}\n", "line 1: scene \"../etc\" not loaded"},
        {"{\"step\":\"setInt\",\"key\":\"k\",\"value\":1.5}\n", "line 1: \"value\" must be an integer"},
        {"{\"step\":\"clock\",\"utc\":\"tomorrow\"}\n", "line 1: \"utc\" must be a time"},
        {"{\"step\":\"call\",\"object\":\"TitleText\",\"component\":\"Text\",\"action\":\"Fly\"}\n",
         "line 1: no action \"Fly\" on Text"},
    };
    for (const auto& c : cases) {
        auto r = RunOrbita(Headless(data), c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script;
        // back() on an empty vector is undefined, so this has to be an ASSERT. It leaves the whole
        // test, and the remaining cases do not run.
        ASSERT_FALSE(r.lines.empty()) << c.script;
        ASSERT_TRUE(r.lines.back().contains("error")) << r.out;
        // A search, not an equality, so the table may hold just part of a message: "must be a
        // time" is enough for the text that goes on with an example time.
        EXPECT_NE(r.lines.back()["error"].get<std::string>().find(c.error), std::string::npos) << r.out;
        EXPECT_EQ(r.lines.size(), 1u) << "nothing runs after the bad step: " << r.out;
    }
}

// The byte 0xFF never occurs in valid UTF-8, and JSON text must be valid UTF-8, so a name holding
// it cannot be copied into the error line as it stands.
TEST(RunnerTest, AnErrorLineIsJsonWhateverBytesTheNamesOnTheCommandLineHold) {
    TempDir data;
    // This file is never created, so reading it has to fail and its name has to appear in the
    // message. The dot after \xFF ends the hex escape; a hex digit there would be taken as part of
    // it.
    const std::string missing = (data.Path() / "steps\xFF.jsonl").string();
    struct Case {
        std::vector<std::string> more;
        std::string error;
    } cases[] = {
        {{"--scene", "Start\xFF"}, "start scene not loaded: Scene not loaded: "},
        {{"--script", missing}, "cannot read script " + (data.Path() / "steps\uFFFD.jsonl").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto r = RunOrbita(Headless(data, c.more));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        // value() on the next line throws for anything that is not an object, so this check must
        // come first.
        ASSERT_TRUE(r.lines[0].is_object()) << "not JSON: " << r.out;
        // With the default "", a missing "error" member fails the comparison below instead of
        // throwing.
        const std::string error = r.lines[0].value("error", "");
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        EXPECT_EQ(error.find('\xFF'), std::string::npos) << "the byte is written as U+FFFD";
    }
}

TEST(RunnerTest, CallStepRunsAnActionWithItsArgument) {
    TempDir data;
    auto r = RunOrbita(Headless(data),
                       R"({"step":"call","object":"TitleText","component":"Text","action":"SetText","args":["¡Hola!"]}
{"step":"dump","what":"text","object":"TitleText"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.lines[0]["text"]["value"], "¡Hola!");
}

TEST(RunnerTest, ADamagedStoreIsSetAsideWithOneLogLineAndTheRunGoesOn) {
    TempDir data;
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before the runner starts.
    std::ofstream(data.Path() / "settings.db") << "this is not a database, just some bytes that got here";
    auto r = RunOrbita(Headless(data), R"({"step":"setInt","key":"coinValue","value":1}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.lines[0], nlohmann::json::parse(R"({"settings":{"coinValue":{"int":1}}})"));
    int moved = 0;
    for (const auto& e : std::filesystem::directory_iterator(data.Path())) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the name after the dash is left open.
        if (e.path().filename().string().rfind("settings.db.damaged-", 0) == 0) ++moved;
    }
    EXPECT_EQ(moved, 1);
    // The notice is looked for on stderr, since stdout carries the JSON lines of the dumps.
    EXPECT_NE(r.err.find("settings.db.damaged-"), std::string::npos) << r.err;
}

TEST(RunnerTest, OptionsHelpVersionAndBadOptions) {
    auto help = RunOrbita({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    auto version = RunOrbita({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Position 0 means the output opens with the program's name; the version after it is not
    // pinned, so a new release does not break the test.
    EXPECT_EQ(version.out.rfind("orbita ", 0), 0u);
    EXPECT_EQ(RunOrbita({"--frames", "-3"}).exitCode, 2);
    // Both options name the start scene, and here they even agree, since Start has build index 0.
    // Giving the two together still has to end with status 2.
    EXPECT_EQ(RunOrbita({"--scene", "Start", "--build-index", "0"}).exitCode, 2);
    TempDir data;
    auto missing = RunOrbita(Headless(data, {"--scene", "Nowhere"}));
    EXPECT_EQ(missing.exitCode, 2);
    auto byIndex =
        RunOrbita(Headless(data, {"--build-index", "0", "--seconds", "0.5"}), R"({"step":"dump","what":"scene"})");
    EXPECT_EQ(byIndex.exitCode, 0);
}

TEST(RunnerTest, TheStartScreensButtonLeadsToTheMapOfANewPlayer) {
    TempDir data;
    auto r = RunOrbita(Headless(data), R"({"step":"click","object":"PlayButton"}
{"step":"frames","n":1}
{"step":"dump","what":"scene"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.lines[0]["scene"]["name"], "World1");
}
