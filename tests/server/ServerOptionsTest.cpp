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
    EXPECT_EQ(ServerOptions::Parse({"--port", "0"}, error)->port, 0);  // the system picks one

    // Each refusal says which option it refuses, in its own words: the error starts empty.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const Bad cases[] = {
        {{"--port"}, "missing value: --port"},     {{"--port", "-1"}, "bad option or value: --port -1"},
        {{"--port", "70000"}, "--port 70000"},     {{"--port", "80x"}, "--port 80x"},
        {{"--host", "0.0.0.0"}, "--host 0.0.0.0"}, {{"--threads", "0"}, "--threads 0"},
    };
    for (const Bad& bad : cases) {
        std::string why;
        EXPECT_FALSE(ServerOptions::Parse(bad.args, why)) << bad.args[0];
        EXPECT_NE(why.find(bad.says), std::string::npos) << bad.args[0] << ": " << why;
    }
}

}  // namespace
