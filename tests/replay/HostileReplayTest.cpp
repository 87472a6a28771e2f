// Replays that are damaged, edited or made up are refused with a line that says why, and
// never hang or crash the player (the suite runs under the sanitizers).

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"
#include "tests/replay/BotReplay.h"

using namespace orbita::replay;

namespace {

// One sound recording is made for the whole suite, and each test derives its bad files from it. A
// file is spoiled in one of two ways: by editing a copy of the Replay and writing it again, which
// gives well-formed text with false contents, or by cutting and replacing characters in the
// written text, for damage the writer would not produce.
class HostileReplay : public testing::Test {
protected:
    // The bot plays level 1 with seed 3 once, since a play is far dearer than a copy. The
    // recording is copied to the heap because `play` ends with this function; TearDownTestSuite
    // frees it.
    static void SetUpTestSuite() {
        const auto play = testing_support::RecordBotPlay(1, 3);
        ASSERT_TRUE(play.replay) << play.output;
        s_replay = new Replay(*play.replay);
    }
    static void TearDownTestSuite() { delete s_replay; }

    // The edit is made on a copy, so the shared recording stays as played whatever order the tests
    // run in. Fields the edit does not touch, the recorded result and checks among them, keep
    // their old values and so can contradict the edited one.
    static Replay Edited(const std::function<void(Replay&)>& edit) {
        Replay r = *s_replay;
        edit(r);
        return r;
    }
    static inline Replay* s_replay = nullptr;
};

// The generator's seed is fixed, and the standard fixes the sequence of mt19937, so a failure
// comes back with the same bytes on each run.
std::string Noise(std::size_t bytes) {
    std::mt19937 gen(5);
    std::string s(bytes, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

}  // namespace

// The ground for the refusals below: were the recording itself refused, an edited copy's refusal
// would prove nothing about the edit.
TEST_F(HostileReplay, TheUneditedPlayIsAccepted) {
    const ReplayVerdict v = VerifyReplay(ReplayFile::Write(*s_replay), DefaultAssetsDir());
    EXPECT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.score, s_replay->result.score);
}

TEST_F(HostileReplay, EachDamageIsRefusedWithItsReason) {
    const std::string sound = ReplayFile::Write(*s_replay);
    const std::string noHeader = sound.substr(sound.find('\n') + 1);
    // The last match is taken, and the cut falls just where the result object opens. The lines
    // before it stay whole, so this case differs from the one cut in mid-line.
    const std::string noResult = sound.substr(0, sound.rfind("{\"result\""));
    std::string otherFormat = sound;
    // The 16 characters replaced are the quoted name (14), the colon and the digit, so only the
    // format number changes.
    otherFormat.replace(otherFormat.find("\"orbitaReplay\":1"), 16, "\"orbitaReplay\":2");
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each text must get past the earlier refusals to meet its own. Ten megabytes (10485760 bytes)
    // passes the 1048576 limit, while 4000 bytes of noise and 100000 brackets stay under it and
    // fail on their contents.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"cut in the middle of a line", sound.substr(0, sound.size() / 2), "truncated"},
        {"cut before the result", noResult, "no result line: the file is truncated"},
        {"without its header", noHeader, "not an Orbita replay"},
        {"ten megabytes of noise", Noise(10 << 20), "larger than 1048576 bytes"},
        {"a line of noise", Noise(4000) + "\n", "line 1:"},
        {"nested brackets", std::string(100000, '[') + "\n", "nested deeper"},
        {"a line after the result", sound + "[1,\"b\"]\n", "nothing may follow the result"},
        {"another format", otherFormat, "replay format 2"},
        {"a huge frame", ReplayFile::Write(Edited([](Replay& r) { r.events.back().frame = 99'999'999'999; })),
         "an hour of play"},
        {"frames out of order", ReplayFile::Write(Edited([](Replay& r) { r.events.back().frame = 0; })),
         "must lie from the last input"},
        {"a huge end frame", ReplayFile::Write(Edited([](Replay& r) { r.result.endFrame = Replay::MAX_FRAMES + 1; })),
         "endFrame"},
        {"a wrong hash", ReplayFile::Write(Edited([](Replay& r) { r.levelHash = "fnv1a64:0000000000000000"; })),
         "another version of Level 1"},
        {"another level's name", ReplayFile::Write(Edited([](Replay& r) { r.level = "Level 2"; })),
         "no level \"Level 2\" at build index 1"},
        {"a level this game has not", ReplayFile::Write(Edited([](Replay& r) { r.buildIndex = 9999; })), "no level"},
        {"an edited score", ReplayFile::Write(Edited([](Replay& r) { r.result.score += 10; })),
         "the replay records won, score"},
        {"an edited win", ReplayFile::Write(Edited([](Replay& r) { r.result.won = !r.result.won; })),
         "the play reached"},
        {"an end window claimed too early",
         ReplayFile::Write(Edited([](Replay& r) { r.result.endFrame = r.events.back().frame; })),
         "did not reach its end window"},
        {"edited inputs: every swap moved a cell up", ReplayFile::Write(Edited([](Replay& r) {
             // Events 0 and 1 are the press and release of the start tap, left alone so that the
             // level still begins and only the swaps go wrong.
             for (std::size_t i = 2; i < r.events.size(); ++i) r.events[i].screen.y -= 54;
         })),
         "the play"},
        {"a tap above the screen, where the bot once tapped",
         ReplayFile::Write(Edited([](Replay& r) { r.events.front().screen = {270, -540}; })), "lies off the screen"},
        {"a press past the screen's right edge",
         ReplayFile::Write(Edited([](Replay& r) { r.events.back().screen.x = 540.5f; })), "lies off the screen"},
        {"edited inputs: the start tap left out",
         ReplayFile::Write(Edited([](Replay& r) { r.events.erase(r.events.begin(), r.events.begin() + 2); })),
         "did not reach its end window"},
    };
    for (const Case& c : cases) {
        const ReplayVerdict v = VerifyReplay(c.text, DefaultAssetsDir());
        EXPECT_FALSE(v.ok) << c.what;
        // A refusal alone is not enough: the reason must match too, or a file turned away for some
        // other fault would pass as this case.
        EXPECT_NE(v.error.find(c.reason), std::string::npos) << c.what << ": " << v.error;
    }
}

// The values sit at the edges: 0, the largest signed 64-bit number, the one after it, and the
// largest unsigned one. Among the refused, 18446744073709551616 is one past that last.
TEST_F(HostileReplay, SeedsOfTheWhole64BitRangeReadBackAndOthersAreRefused) {
    // The game deals a level after a run's first from all 64 bits.
    for (const std::uint64_t seed :
         {std::uint64_t{0}, std::uint64_t{9223372036854775807u}, std::uint64_t{9223372036854775808u},
          std::uint64_t{13757245211066428519u}, std::uint64_t{18446744073709551615u}}) {
        const std::string text = ReplayFile::Write(Edited([&](Replay& r) { r.seed = seed; }));
        // The closing comma makes the match cover the whole number, written bare and not in
        // quotes.
        EXPECT_NE(text.find("\"seed\":" + std::to_string(seed) + ","), std::string::npos) << seed;
        std::string error;
        const auto again = ReplayFile::Read(text, error);
        ASSERT_TRUE(again) << seed << ": " << error;
        EXPECT_EQ(again->seed, seed);
    }
    const std::string sound = ReplayFile::Write(Edited([](Replay& r) { r.seed = 7; }));
    for (const char* seed : {"-1", "18446744073709551616", "7.5", "\"7\"", "null"}) {
        std::string text = sound;
        // Seed 7 was set above so that the span to replace is known: nine characters, comma
        // included.
        text.replace(text.find("\"seed\":7,"), 9, std::string("\"seed\":") + seed + ",");
        std::string error;
        EXPECT_FALSE(ReplayFile::Read(text, error)) << seed;
        EXPECT_NE(error.find("\"seed\" must be a whole number from 0 to 18446744073709551615"), std::string::npos)
            << seed << ": " << error;
    }
}

TEST_F(HostileReplay, APlayThatPartsFromItsRecordingIsNamedAtTheInputWhereItParted) {
    ASSERT_GE(s_replay->checks.size(), 10u) << "a check before each swap and the start tap";
    // The seventh swap pressed on the cell below: each check before it holds, the next does not.
    std::size_t downs = 0;
    // Stays -1 if the recording has no eighth press, which the assertion after the edit catches.
    std::int64_t edited = -1;
    const Replay moved = Edited([&](Replay& r) {
        for (ReplayEvent& e : r.events) {
            // The start tap is the first press, so the eighth is the seventh swap. The count rises
            // on presses alone, as releases leave the condition before it, and runs on past 8, so
            // a single event is edited.
            if (e.kind != ReplayEvent::Kind::Down || ++downs != 8) continue;
            edited = e.frame;
            e.screen.y += 54;
        }
    });
    ASSERT_GT(edited, 0);
    struct Case {
        const char* what;
        Replay replay;
        std::int64_t partedFrame;
        const char* says;
    };
    const Case cases[] = {
        {"an edited swap", moved, edited, "it parted from the recording at the input of frame "},
        // The board is dealt once "start" is tapped: the play parts at that first input.
        {"another seed: another board", Edited([](Replay& r) { r.seed += 1; }), s_replay->events.front().frame,
         "it parted from the recording at the input of frame "},
    };
    for (const Case& c : cases) {
        const ReplayVerdict v = VerifyReplay(ReplayFile::Write(c.replay), DefaultAssetsDir());
        EXPECT_FALSE(v.ok) << c.what;
        // The message is matched only up to the frame number, so the exact frame is compared here.
        EXPECT_EQ(v.partedFrame, c.partedFrame) << c.what << ": " << v.error;
        EXPECT_NE(v.error.find(c.says), std::string::npos) << c.what << ": " << v.error;
    }
}

TEST_F(HostileReplay, ChecksAreOptionalAndRefusedWhenMalformed) {
    // A file of a build before the checks plays as it always did.
    const ReplayVerdict old =
        VerifyReplay(ReplayFile::Write(Edited([](Replay& r) { r.checks.clear(); })), DefaultAssetsDir());
    EXPECT_TRUE(old.ok) << old.error;
    // With no checks to compare, no parting is reported, and the verdict rests on the result
    // reached.
    EXPECT_EQ(old.partedFrame, -1);
    const std::string sound = ReplayFile::Write(*s_replay);
    // The cases below keep the text before this point and drop all after it, adding their own list
    // and one closing brace.
    const std::size_t at = sound.find(",\"checks\":[");
    ASSERT_NE(at, std::string::npos);
    std::string tooMany = "[";
    // Running to MAX_CHECKS inclusive gives one pair too many. The pairs go [0,1],[1,1],[2,1],
    // with rising frames, so that the count is their only fault.
    for (std::size_t i = 0; i <= Replay::MAX_CHECKS; ++i) tooMany += (i ? ",[" : "[") + std::to_string(i) + ",1]";
    tooMany += "]";
    struct Case {
        std::string checks;
        const char* reason;
    };
    // Frames must strictly rise, so both 5 after 5 and 4 after 5 are refused at the second pair,
    // counted from 1. The hash 4294967296 is 2^32, one past what 32 bits hold.
    const Case cases[] = {
        {"[[5,1],[5,2]]", "check 2 must be [frame, hash]"},
        {"[[5,1],[4,2]]", "check 2 must be [frame, hash]"},
        {"[[1,4294967296]]", "check 1 must be [frame, hash]"},
        {"[[99999999,1]]", "check 1 must be [frame, hash]"},
        {"[[1,-1]]", "check 1 must be [frame, hash]"},
        {"[[1]]", "check 1 must be [frame, hash]"},
        {"[[1,\"a\"]]", "check 1 must be [frame, hash]"},
        {"{}", "\"checks\" must be a list of at most 4096"},
        {tooMany, "\"checks\" must be a list of at most 4096 checks"},
    };
    for (const Case& c : cases) {
        const std::string text = sound.substr(0, at) + ",\"checks\":" + c.checks + "}\n";
        std::string error;
        // Reading alone must refuse these, before anything is played. The list is cut to 40
        // characters in messages because the overlong one would flood the output.
        EXPECT_FALSE(ReplayFile::Read(text, error)) << c.checks.substr(0, 40);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.checks.substr(0, 40) << ": " << error;
    }
}
