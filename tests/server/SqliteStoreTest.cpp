// One process owns a SQLite store: its rank index hears only of its own plays.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/FakeClock.h"
#include "server/SqliteStore.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

// Checks that an open SQLite store holds its file exclusively: a second store on that file throws
// a runtime_error that mentions PostgreSQL, and a failed open must not keep the hold.
TEST(SqliteStoreTest, RefusesASecondStoreOnTheSameFileUntilTheFirstCloses) {
    testing_support::TempDir dir;
    engine::FakeClock clock{engine::Clock::UNIX_EPOCH_TICKS};
    const auto file = dir.Path() / "services.db";
    auto first = std::make_unique<server::SqliteStore>(file, clock);
    try {
        server::SqliteStore second(file, clock);
        ADD_FAILURE() << "a second store opened the same file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("PostgreSQL"), std::string::npos) << e.what();
    }
    // A different file opens while the first store still lives, so the hold is on the file and not
    // on the process.
    server::SqliteStore other(dir.Path() / "other.db", clock);
    first.reset();
    EXPECT_NO_THROW(server::SqliteStore again(file, clock));
}

TEST(SqliteStoreTest, LetsTheFileGoWhenItCannotBeOpenedAsADatabase) {
    testing_support::TempDir dir;
    engine::FakeClock clock{engine::Clock::UNIX_EPOCH_TICKS};
    const auto file = dir.Path() / "services.db";
    // The stream is a temporary, so its bytes are written and the file closed before the store
    // opens it.
    std::ofstream(file) << std::string(4096, 'x');
    try {
        server::SqliteStore store(file, clock);
        ADD_FAILURE() << "a file that is no database opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("another server process"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
    // This would throw if the failed constructor had kept its hold.
    EXPECT_NO_THROW(server::SqliteStore again(file, clock));
}

}  // namespace
}  // namespace server_test
