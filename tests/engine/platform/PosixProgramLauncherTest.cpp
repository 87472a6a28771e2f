/*
 * Starts real shell programs through PosixProgramLauncher and checks what they inherit and what
 * the caller gets back. Run hands over the exit status, while StartDetached tells only whether the
 * program started, so a detached program reports through a fifo. The descriptor check looks in
 * /proc, as found on Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/platform/PosixProgramLauncher.h"
#include "tests/support/TempAssets.h"

namespace {

// A descriptor a library opened without close-on-exec must not reach a program either.
TEST(PosixProgramLauncherTest, AProgramGetsNoneOfOurDescriptorsCloseOnExecOrNot) {
    testing_support::TempDir dir;
    const std::string file = (dir.Path() / "ours").string();
    const std::string answer = (dir.Path() / "answer").string();
    ASSERT_EQ(mkfifo(answer.c_str(), 0600), 0);
    engine::PosixProgramLauncher launcher;
    for (const int flags : {O_CLOEXEC, 0}) {
        SCOPED_TRACE(flags == 0 ? "without close-on-exec" : "close-on-exec");
        const int ours = open(file.c_str(), O_RDWR | O_CREAT | flags, 0600);
        // Descriptors 0 to 2 are the standard streams, which a program may well have open, so the
        // probe would prove nothing for them.
        ASSERT_GE(ours, 3);
        // "self" is resolved by the process doing the lookup, so inside the shell it means the
        // shell and not this test.
        const std::string probe = "/proc/self/fd/" + std::to_string(ours);
        EXPECT_EQ(launcher.Run({"/bin/sh", "-c", "test ! -e " + probe}), 0) << "a program run to its end";

        ASSERT_TRUE(launcher.StartDetached(
            {"/bin/sh", "-c", "if test -e " + probe + "; then echo kept; else echo closed; fi > " + answer}, 0));
        // Opening the fifo waits for the program to open its end: no clock is involved.
        std::ifstream in(answer);
        std::string seen;
        std::getline(in, seen);
        EXPECT_EQ(seen, "closed") << "a detached program";
        close(ours);
    }
}

TEST(PosixProgramLauncherTest, TheExitStatusComesBackAndAMissingProgramIsNoStart) {
    engine::PosixProgramLauncher launcher;
    EXPECT_EQ(launcher.Run({"/bin/sh", "-c", "exit 3"}), 3);
    // -1 means that nothing ran; it cannot be mistaken for an exit status, which lies between 0
    // and 255. An empty command line counts as no start too.
    EXPECT_EQ(launcher.Run({"/nonexistent-orbita-dir/program"}), -1);
    EXPECT_EQ(launcher.Run({}), -1);
    EXPECT_FALSE(launcher.StartDetached({}, 0));
}

}  // namespace
