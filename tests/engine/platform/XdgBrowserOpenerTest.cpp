/*
 * Checks which addresses BrowserOpener accepts and how XdgBrowserOpener starts xdg-open through a
 * PosixProgramLauncher. The program is looked up in PATH, so the tests steer it by changing that
 * variable: to a place without the program, or to a directory with a script in its stead. The
 * script records its arguments in a file, which the test waits for and reads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ScopedEnv.h"
#include "engine/core/Log.h"
#include "engine/platform/PosixProgramLauncher.h"
#include "engine/platform/XdgBrowserOpener.h"
#include "tests/support/TempAssets.h"

using engine::BrowserOpener;

TEST(BrowserOpenerTest, OnlyVisibleHttpAddressesAreWebAddresses) {
    // Besides the scheme, the cases cover a leading dash, which a program could take for an
    // option, blanks and line breaks, letters outside ASCII, and an address of 3008 characters.
    const std::pair<std::string, bool> cases[] = {{"https://example.org/privacidad", true},
                                                  {"http://example.org", true},
                                                  {"-x", false},
                                                  {"--help https://a", false},
                                                  {"file:///etc/passwd", false},
                                                  {"https://a b", false},
                                                  {"https://a\nb", false},
                                                  {"", false},
                                                  {"https://" + std::string(3000, 'a'), false},
                                                  {"https://ñ.org", false}};
    for (const auto& [url, web] : cases) EXPECT_EQ(BrowserOpener::IsWebAddress(url), web) << url;
}

TEST(XdgBrowserOpenerTest, AMissingOpenerIsALogLineNotACrash) {
    engine::test::ScopedEnv path("PATH", "/nonexistent-orbita-dir");
    engine::Log log;
    engine::PosixProgramLauncher launcher;
    engine::XdgBrowserOpener opener(log, launcher);
    EXPECT_FALSE(opener.Open("https://example.org/privacidad"));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_NE(log.Entries().back().text.find("xdg-open not found"), std::string::npos);
    EXPECT_FALSE(opener.Open("--version"));
}

TEST(XdgBrowserOpenerTest, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
    testing_support::TempDir dir;
    // The script below fills "args.tmp" and then renames it, so once "args" exists it is complete
    // and the wait can't end on a half-written file.
    const auto out = dir.Path() / "args";
    // A stand-in opener that writes each argument it got on a line of its own.
    dir.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() +
                              ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
    // Without the execute bit the script could not be started as a program.
    std::filesystem::permissions(dir.Path() / "xdg-open", std::filesystem::perms::owner_all);
    // The script's directory comes first so that it wins over an installed xdg-open; the system
    // directories let the script find mv.
    engine::test::ScopedEnv path("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str());
    engine::Log log;
    engine::PosixProgramLauncher launcher;
    engine::XdgBrowserOpener opener(log, launcher);
    // A shell would split this at & and ; and run the part in $(...). ${IFS} gives a shell its
    // blank without putting one in the address, which would be refused.
    const std::string url = "https://example.org/a?b=1&c=$(touch${IFS}x);d";
    ASSERT_TRUE(opener.Open(url));
    // The opener runs on its own; give it ample time to finish.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the wait of at most 500 × 10 ms = 5 s ran out, the stream doesn't open, the line stays
    // empty and the comparison fails.
    std::ifstream in(out);
    std::string first, second;
    std::getline(in, first);
    EXPECT_EQ(first, url);
    EXPECT_FALSE(std::getline(in, second)) << "one argument only";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x"));
}
