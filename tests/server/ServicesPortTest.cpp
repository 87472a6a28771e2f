// The services server as a process: a port another server holds is an error, not a second
// listener beside it.

#include <gtest/gtest.h>

#include "server/HttpListener.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

TEST(ServicesPortTest, ExitsWithOneNamingThePortWhenItIsInUse) {
    server::ListenerSettings settings;
    settings.port = 0;
    server::HttpListener first(settings, [](const auto&, auto&) {});
    std::string error;
    const int port = first.Bind(error);
    ASSERT_GT(port, 0) << error;
    testing_support::TempDir dir;
    // Bounded: a server that did start beside the first would otherwise serve for ever.
    const auto run = testing_support::RunProgram(
        "/usr/bin/timeout",
        {"20", SERVICES_BINARY, "--port", std::to_string(port), "--database", (dir.Path() / "services.db").string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(":" + std::to_string(port)), std::string::npos) << run.err;
}

}  // namespace
}  // namespace server_test
