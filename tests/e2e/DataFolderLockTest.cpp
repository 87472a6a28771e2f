// One game at a time on a data folder: a second desktop game or runner on a folder that another
// game holds says so and stops before it touches the store.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Stands in for a running game: holds the lock file as the game does, with its process id.
class OtherGame {
public:
    explicit OtherGame(const TempDir& data) : OtherGame(data.Path()) {}
    explicit OtherGame(const std::filesystem::path& folder) {
        m_fd = open((folder / "orbita.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        m_held = m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0 && write(m_fd, "4242\n", 5) == 5;
    }
    ~OtherGame() { Quit(); }
    OtherGame(const OtherGame&) = delete;
    OtherGame& operator=(const OtherGame&) = delete;

    bool Held() const { return m_held; }
    void Quit() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace

TEST(DataFolderLockTest, ASecondGameOnAHeldFolderIsRefusedAndTouchesNothing) {
    TempDir data;
    OtherGame other(data);
    ASSERT_TRUE(other.Held());
    const std::string folder = data.Path().string();

    // The lock is checked before a window is opened, so this runs without a display.
    auto desktop = RunOrbita({"--data-dir", folder, "--frames", "1"});
    EXPECT_EQ(desktop.exitCode, 1);
    EXPECT_NE(desktop.err.find("orbita: another game is running with this data folder (" + folder +
                               " is locked by process 4242)"),
              std::string::npos)
        << desktop.err;

    auto runner = RunOrbita({"--headless", "--data-dir", folder}, R"({"step":"setInt","key":"coinValue","value":9})");
    EXPECT_EQ(runner.exitCode, 2);
    ASSERT_EQ(runner.lines.size(), 1u) << runner.out;
    EXPECT_EQ(runner.lines[0],
              (nlohmann::json{{"error", "data folder in use: " + folder + " is locked by process 4242"}}));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "settings.db"));

    other.Quit();
    auto after = RunOrbita({"--headless", "--data-dir", folder}, R"({"step":"setInt","key":"coinValue","value":9}
{"step":"dump","what":"settings"})");
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_EQ(after.lines.back(), nlohmann::json::parse(R"({"settings":{"coinValue":{"int":9}}})"));
}

TEST(DataFolderLockTest, TheRefusalIsOneJsonLineWhateverBytesTheFolderNameHolds) {
    TempDir data;
    const auto folder = data.Path() / "saves\xFF";
    std::filesystem::create_directories(folder);
    OtherGame other(folder);
    ASSERT_TRUE(other.Held());

    auto runner = RunOrbita({"--headless", "--data-dir", folder.string()});
    EXPECT_EQ(runner.exitCode, 2) << runner.err;
    ASSERT_EQ(runner.lines.size(), 1u) << runner.out;
    ASSERT_TRUE(runner.lines[0].is_object()) << "not JSON: " << runner.out;
    EXPECT_EQ(runner.lines[0]["error"],
              "data folder in use: " + (data.Path() / "saves\uFFFD").string() + " is locked by process 4242");
}
