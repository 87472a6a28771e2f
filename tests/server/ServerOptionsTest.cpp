#include <gtest/gtest.h>

#include "server/ServerOptions.h"

namespace {

using server::ServerOptions;

TEST(ServerOptionsTest, ReadsItsOptionsAndRefusesAnythingElse) {
    std::string error;
    const auto defaults = ServerOptions::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 8787);
    EXPECT_TRUE(defaults->database.empty());
    EXPECT_TRUE(defaults->http.allowOrigin.empty());

    const auto set =
        ServerOptions::Parse({"--port", "9000", "--database", "postgresql://o@127.0.0.1/o", "--allow-origin",
                              "https://orbita.example", "--behind-proxy", "--address-limit", "600"},
                             error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->port, 9000);
    EXPECT_EQ(set->database, "postgresql://o@127.0.0.1/o");
    EXPECT_EQ(set->http.allowOrigin, "https://orbita.example");
    EXPECT_TRUE(set->http.behindProxy);
    EXPECT_DOUBLE_EQ(set->http.addressPerSecond, 10.0);

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--port"},
                                                                                     {"--port", "0"},
                                                                                     {"--port", "70000"},
                                                                                     {"--port", "80x"},
                                                                                     {"--host", "0.0.0.0"},
                                                                                     {"--threads", "0"}}) {
        EXPECT_FALSE(ServerOptions::Parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
