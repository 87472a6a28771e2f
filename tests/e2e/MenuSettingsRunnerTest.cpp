// The menu's settings show which sound is on: each switch reads "Sí" while its sound plays and
// "No" once it is off, and a press turns it back.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// The runner reads one step a line, so each step brings its own line end and the helpers can
// simply be joined with +.
std::string Step(const std::string& json) { return json + "\n"; }
std::string Click(const std::string& name) { return Step(R"({"step":"click","object":")" + name + R"("})"); }
// Asks for the button that shows "No": DumpOff("Music") dumps MusicOffButton, whose "active" tells
// whether the sound is off.
std::string DumpOff(const std::string& name) {
    return Step(R"({"step":"dump","what":"object","object":")" + name + R"(OffButton"})");
}

}  // namespace

TEST(MenuSettingsRunnerTest, EachSwitchShowsNoWhileItsSoundIsOffAndSiOnceItIsBack) {
    for (const std::string row : {"Music", "Effects"}) {
        SCOPED_TRACE(row);
        // Inside the loop, so that a sound switched in one round cannot be stored for the next.
        TempDir data;
        // The half second after the settings button lets the window open before its switches are
        // pressed. The "on" side is pressed first, then the "off" button that takes its place,
        // with a dump before, between and after: hence three lines.
        const RunResult r = RunOrbita({"--headless", "--data-dir", data.Path().string()},
                                      Step(R"({"step":"load","scene":"Main"})") + Step(R"({"step":"frames","n":2})") +
                                          Click("SettingsButton") + Step(R"({"step":"seconds","s":0.5})") +
                                          DumpOff(row) + Click(row + "RowOn") + DumpOff(row) +
                                          Click(row + "OffButton") + DumpOff(row));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 3u) << r.out;
        EXPECT_EQ(r.lines[0]["object"]["active"], false) << "on at the start: " << r.out;
        EXPECT_EQ(r.lines[1]["object"]["active"], true) << "\"No\" once off: " << r.out;
        EXPECT_EQ(r.lines[2]["object"]["active"], false) << "\"Sí\" again: " << r.out;
    }
}
