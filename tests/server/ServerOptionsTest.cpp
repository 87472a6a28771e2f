/*
 * Checks how a command line and an environment become one ServerOptions value, and which inputs
 * are turned away. Parse takes both sources, fills the options or the error text it is handed, and
 * reports Run, Help or Refused. Parsed wraps it for input that must be accepted, while the help
 * and refusal tests call Parse themselves to see the outcome. The help text also serves as data:
 * the variable names printed in it are fed back into Parse. The tests share no state, and the
 * environment is an argument, so the process's own variables are not touched.
 */
#include <gtest/gtest.h>

#include "server/ServerOptions.h"

namespace {

using server::ServerOptions;
using Outcome = ServerOptions::Outcome;

// The options `args` and `environment` give, failing the test when they are refused.
ServerOptions Parsed(const std::vector<std::string>& args, const ServerOptions::Environment& environment = {}) {
    ServerOptions options;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. After a refusal the caller still goes on with whatever the options hold.
    EXPECT_EQ(ServerOptions::Parse(args, environment, options, error), Outcome::Run) << error;
    return options;
}

TEST(ServerOptionsTest, ReadsItsFlagsWithTheirMeaning) {
    const ServerOptions defaults = Parsed({});
    EXPECT_EQ(defaults.listener.port, 8787);
    EXPECT_EQ(defaults.listener.hosts, std::vector<std::string>{"127.0.0.1"});
    EXPECT_TRUE(defaults.database.empty());
    EXPECT_FALSE(defaults.http.behindProxy);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // a list of one element needs none.
    EXPECT_EQ(defaults.http.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_GE(defaults.verifications, 1);

    // `--behind-proxy` stands alone, with another flag right after it. A parser that took a value
    // for it would swallow `--address-limit` and leave 600 without an option.
    const ServerOptions set = Parsed({"--port",
                                      "9000",
                                      "--database",
                                      "postgresql://o@127.0.0.1/o",
                                      "--allow-origin",
                                      "https://orbita.example",
                                      "--behind-proxy",
                                      "--address-limit",
                                      "600",
                                      "--listen",
                                      "127.0.0.1,::1",
                                      "--threads",
                                      "16",
                                      "--registration-limit",
                                      "36",
                                      "--token-play-limit",
                                      "90",
                                      "--verifications",
                                      "3",
                                      "--statement-timeout",
                                      "250",
                                      "--database-connections",
                                      "20",
                                      "--trusted-proxies",
                                      "10.0.0.2"});
    EXPECT_EQ(set.listener.port, 9000);
    EXPECT_EQ(set.database, "postgresql://o@127.0.0.1/o");
    EXPECT_EQ(set.http.allowOrigin, "https://orbita.example");
    EXPECT_TRUE(set.http.behindProxy);
    // The flag counts per minute and the setting per second: 600 / 60 = 10.
    EXPECT_DOUBLE_EQ(set.http.addressPerSecond, 10.0);
    EXPECT_EQ(set.listener.hosts, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(set.listener.workers, 16);
    // This flag counts per hour: 36 / 3600 = 0.01 a second. Its unit differs from that of the
    // address limit, so the two conversions must not be merged.
    EXPECT_DOUBLE_EQ(set.http.registrationPerSecond, 0.01);
    // The play limit reaches the burst unconverted.
    EXPECT_DOUBLE_EQ(set.http.tokenPlayBurst, 90);
    EXPECT_EQ(set.verifications, 3);
    EXPECT_EQ(set.store.statementTimeoutMs, 250);
    EXPECT_EQ(set.store.connections, 20);
    EXPECT_EQ(set.http.trustedProxies, std::vector<std::string>{"10.0.0.2"});
    EXPECT_EQ(Parsed({"--port", "0"}).listener.port, 0);  // the system picks one
}

TEST(ServerOptionsTest, ReadsEachVariableAndAFlagBeatsIt) {
    // As a variable the proxy switch needs a value, here "1", while its flag takes none. The last
    // entry has the prefix but belongs to no option; it is reported in unknownVariables and does
    // not make Parse refuse.
    const ServerOptions fromEnvironment = Parsed({}, {{"ORBITA_SERVICES_PORT", "9100"},
                                                      {"ORBITA_SERVICES_BEHIND_PROXY", "1"},
                                                      {"ORBITA_SERVICES_LISTEN", "::1"},
                                                      {"ORBITA_SERVICES_IDLE_SECONDS", "5"},
                                                      {"ORBITA_SERVICES_ACCESS_LOG", "/tmp/access.log"},
                                                      {"ORBITA_SERVICES_BIN", "a script's own"}});
    EXPECT_EQ(fromEnvironment.listener.port, 9100);
    EXPECT_TRUE(fromEnvironment.http.behindProxy);
    EXPECT_EQ(fromEnvironment.listener.hosts, std::vector<std::string>{"::1"});
    EXPECT_EQ(fromEnvironment.listener.idleSeconds, 5);
    EXPECT_EQ(fromEnvironment.accessLog, "/tmp/access.log");
    EXPECT_EQ(fromEnvironment.unknownVariables, std::vector<std::string>{"ORBITA_SERVICES_BIN"});
    EXPECT_EQ(Parsed({"--port", "9200"}, {{"ORBITA_SERVICES_PORT", "9100"}}).listener.port, 9200);

    // Every option of the help has its variable, and each is read.
    const std::string help = ServerOptions::Help();
    std::size_t variables = 0;
    for (std::size_t at = help.find("ORBITA_SERVICES_"); at != std::string::npos;
         at = help.find("ORBITA_SERVICES_", at + 1)) {
        // A name ends at the first space or line break. At the very end of the text find_first_of
        // gives npos, and the count is then still large enough for substr to take the rest.
        const std::string name = help.substr(at, help.find_first_of(" \n", at) - at);
        ServerOptions options;
        std::string error;
        // The outcome is ignored on purpose: "x" is no valid number, so an option may refuse it.
        // What matters is that the name was recognised.
        ServerOptions::Parse({}, {{name, "x"}}, options, error);
        EXPECT_TRUE(options.unknownVariables.empty()) << name << " is not read";
        ++variables;
    }
    // Without this count the loop would pass on a help text that names no variable. It counts
    // occurrences, not distinct names.
    EXPECT_GE(variables, 20u);
}

TEST(ServerOptionsTest, LeavesAWorkerFreeOfVerificationsAlways) {
    struct Case {
        int verifications, workers, slots;
    };
    // The expected slots are the smaller of the verifications and workers - 1, but at least 1. So
    // 16 on 8 gives 7, 3 on 8 stays 3, and 4 on 1 gives 1, where the lower bound wins over keeping
    // a worker free.
    for (const Case& c : {Case{16, 8, 7}, Case{7, 8, 7}, Case{3, 8, 3}, Case{4, 2, 1}, Case{4, 1, 1}}) {
        ServerOptions options;
        options.verifications = c.verifications;
        options.listener.workers = c.workers;
        EXPECT_EQ(options.VerificationSlots(), c.slots) << c.verifications << " on " << c.workers;
    }
}

TEST(ServerOptionsTest, HelpListsEveryOptionAndIsNoError) {
    ServerOptions options;
    std::string error;
    // `--help` decides the outcome even after another valid flag.
    EXPECT_EQ(ServerOptions::Parse({"--port", "9000", "--help"}, {}, options, error), Outcome::Help);
    const std::string help = ServerOptions::Help();
    for (const char* flag : {"--port",
                             "--listen",
                             "--database",
                             "--assets",
                             "--allow-origin",
                             "--behind-proxy",
                             "--trusted-proxies",
                             "--threads",
                             "--max-connections",
                             "--max-connections-per-address",
                             "--request-seconds",
                             "--idle-seconds",
                             "--drain-seconds",
                             "--address-limit",
                             "--token-limit",
                             "--registration-limit",
                             "--address-play-limit",
                             "--token-play-limit",
                             "--verifications",
                             "--database-connections",
                             "--statement-timeout",
                             "--access-log"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
    EXPECT_NE(help.find("default 8787; 0 to 65535"), std::string::npos) << help;
}

TEST(ServerOptionsTest, RefusesByNameWithTheRange) {
    struct Bad {
        std::vector<std::string> args;
        ServerOptions::Environment environment;
        const char* says;
    };
    // A row holds the arguments, the environment and a fragment the message must contain. The
    // message quotes the source as it was given, `--port -1` or `NAME=value`, but states the range
    // under the flag's name in both cases. "-1" counts as a number out of range, "80x" as no
    // number. A good flag does not excuse a bad variable of another option. The last row passes
    // the length 24 (22 characters, the NUL and the x), since a plain literal would end at the
    // NUL.
    const Bad cases[] = {
        {{"--port"}, {}, "missing value: --port"},
        {{"--port", "-1"}, {}, "--port -1: out of range (--port takes 0 to 65535)"},
        {{"--port", "70000"}, {}, "--port 70000: out of range"},
        {{"--port", "80x"}, {}, "--port 80x: not a whole number"},
        {{"--host", "0.0.0.0"}, {}, "unknown option --host"},
        {{"--threads", "0"}, {}, "--threads takes 1 to 256"},
        {{"--listen", "127.0.0.1,example.org"}, {}, "\"example.org\" is no address"},
        {{"--trusted-proxies", ""}, {}, "--trusted-proxies"},
        {{}, {{"ORBITA_SERVICES_PORT", "99999"}}, "ORBITA_SERVICES_PORT=99999: out of range (--port takes 0 to 65535)"},
        {{}, {{"ORBITA_SERVICES_BEHIND_PROXY", "maybe"}}, "ORBITA_SERVICES_BEHIND_PROXY=maybe: not on or off"},
        {{"--port", "1"}, {{"ORBITA_SERVICES_VERIFICATIONS", "0"}}, "ORBITA_SERVICES_VERIFICATIONS"},
        // An origin goes into a header: a line break would write headers of its own.
        {{"--allow-origin", "https://orbita.example\r\nSet-Cookie: a=b"}, {}, "--allow-origin"},
        {{"--allow-origin", "https://orbita.example\n"}, {}, "holds a line break or NUL"},
        {{}, {{"ORBITA_SERVICES_ALLOW_ORIGIN", std::string("https://orbita.example\0x", 24)}}, "holds a line break"},
    };
    for (const Bad& bad : cases) {
        ServerOptions options;
        std::string why;
        EXPECT_EQ(ServerOptions::Parse(bad.args, bad.environment, options, why), Outcome::Refused) << bad.says;
        EXPECT_NE(why.find(bad.says), std::string::npos) << bad.says << ": " << why;
    }
}

}  // namespace
