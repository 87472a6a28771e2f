/*
 * Checks that a folder has one lock holder at a time and that the lock ends with its holder,
 * however that holder ends. A DirectoryLock tries to take the lock as it is built and reports the
 * result through GetState and Problem; destroying it releases the folder. Real child processes
 * cover what a single process can't show: a holder killed without cleanup, and a started program
 * that lives on after the release.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/platform/DirectoryLock.h"
#include "engine/platform/PosixProgramLauncher.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

using State = DirectoryLock::State;

class DirectoryLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the folder's real name is in pattern only
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "orbita-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a failed cleanup can't upset the
        // test's result.
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
};

TEST_F(DirectoryLockTest, OneHolderAtATimeAndTheFolderIsFreeOnceReleased) {
    const fs::path dir = m_dir / "data";  // made by the lock
    // Held through a pointer so that reset() can release the lock in the middle of the test.
    auto first = std::make_unique<DirectoryLock>(dir);
    ASSERT_EQ(first->GetState(), State::Held) << first->Problem();
    EXPECT_TRUE(first->Problem().empty());

    DirectoryLock second(dir);
    // Refused within the same process too: the lock belongs to the object, not to the process as a
    // whole.
    EXPECT_EQ(second.GetState(), State::InUse);
    EXPECT_EQ(second.Problem(), dir.string() + " is locked by process " + std::to_string(getpid()));

    first.reset();
    EXPECT_EQ(DirectoryLock(dir).GetState(), State::Held);
}

TEST_F(DirectoryLockTest, AHolderKilledMidRunLeavesNoStaleLock) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        DirectoryLock lock(m_dir);
        const char* word = lock.GetState() == State::Held ? "held" : "fail";
        // The child reports through the pipe, so the parent goes on only after the attempt to lock
        // has been made. Both words are four bytes long.
        if (write(pipeEnds[1], word, 4) != 4) _exit(1);
        for (;;) pause();
    }
    // With the parent's writing end closed, read returns 0 if the child dies early instead of
    // waiting forever.
    close(pipeEnds[1]);
    char word[5] = {};
    ssize_t got = read(pipeEnds[0], word, 4);
    close(pipeEnds[0]);
    ASSERT_EQ(got, 4);
    ASSERT_STREQ(word, "held");
    DirectoryLock whileAlive(m_dir);
    EXPECT_EQ(whileAlive.GetState(), State::InUse);
    EXPECT_EQ(whileAlive.Problem(), m_dir.string() + " is locked by process " + std::to_string(child));

    // SIGKILL can't be caught, so no destructor runs in the child. waitpid returns once the
    // process has ended, and the kernel has closed its files by then.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DirectoryLock(m_dir).GetState(), State::Held);
}

TEST_F(DirectoryLockTest, AProgramTheHolderStartedDoesNotKeepTheLock) {
    // The game opens a browser or a notification tool that may outlive it. The program waits
    // on a fifo until the test lets it end, so it is surely alive while the lock is taken anew.
    const fs::path fifo = m_dir / "program-ends";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PosixProgramLauncher launcher;
    // A lock leaking into the started program may depend on timing, so the sequence is repeated.
    for (int start = 0; start < 20; ++start) {
        auto lock = std::make_unique<DirectoryLock>(m_dir);
        ASSERT_EQ(lock->GetState(), State::Held);
        // cat blocks while opening the fifo, as nothing has opened it for writing yet.
        ASSERT_TRUE(launcher.StartDetached({"/bin/cat", fifo.string()}, 0));

        lock.reset();
        EXPECT_EQ(DirectoryLock(m_dir).GetState(), State::Held) << "start " << start;
        // Opening the writing end waits for the program to open its end; closing it ends it.
        std::ofstream(fifo).close();
    }
}

TEST_F(DirectoryLockTest, AFolderThatCannotBeMadeCannotBeLocked) {
    std::ofstream(m_dir / "plain-file") << "not a folder";
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    DirectoryLock lock(m_dir / "plain-file" / "data");
    EXPECT_EQ(lock.GetState(), State::Unavailable);
    // rfind from position 0 tests for a prefix; the reason after the bracket is left open.
    EXPECT_EQ(lock.Problem().rfind("cannot lock " + (m_dir / "plain-file" / "data").string() + " (", 0), 0u)
        << lock.Problem();
}

}  // namespace
}  // namespace engine
