// Two services server processes on one PostgreSQL database, as they run behind a proxy: what one
// has let an address spend, the other does not let it spend again.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/platform/FakeClock.h"
#include "tests/server/TestStores.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

int Register(const std::string& url, const std::string& name) {
    httplib::Client client(url);
    const auto answer = client.Post("/v1/players", nlohmann::json{{"name", name}}.dump(), "application/json");
    return answer ? answer->status : 0;
}

TEST(ServicesProcessesTest, TwoProcessesOnOneDatabaseShareOneRegistrationLimit) {
    engine::FakeClock clock;
    std::string why;
    const auto database = TestStore::Make("postgresql", clock, why);
    if (!database) {
        if (std::getenv("ORBITA_REQUIRE_POSTGRES")) FAIL() << why;
        GTEST_SKIP() << why;
    }
    testing_support::TempDir one, two;
    const std::vector<std::string> options = {"--database", database->Url(), "--registration-limit", "2"};
    testing_support::ServicesProcess first(one.Path(), options);
    testing_support::ServicesProcess second(two.Path(), options);
    ASSERT_FALSE(first.Url().empty()) << "the first server did not start";
    ASSERT_FALSE(second.Url().empty()) << "the second server did not start";
    EXPECT_EQ(Register(first.Url(), "Ana"), 201);
    EXPECT_EQ(Register(second.Url(), "Berta"), 201);
    // Each process alone would still allow one more.
    EXPECT_EQ(Register(first.Url(), "Carla"), 429);
    EXPECT_EQ(Register(second.Url(), "Dora"), 429);
}

}  // namespace
}  // namespace server_test
