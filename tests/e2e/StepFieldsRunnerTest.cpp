// Hostile script steps and options: a field of the wrong type or out of range is an error of its
// line with status 2, never a value wrapped into range, an abort or a run that does not end.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Each call has a data directory of its own, so no script sees keys that an earlier one stored.
RunResult RunScript(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string()}, script);
}

constexpr const char* LOAD_LEVEL_1 = R"({"step":"load","scene":"Level 1"})"
                                     "\n";

}  // namespace

// The expected texts are complete messages, so changing the wording of one in the runner means
// changing it here as well.
TEST(StepFieldsRunnerTest, EveryBadFieldIsAnErrorOfItsLineAndEndsTheRunWithStatusTwo) {
    struct Case {
        std::string script;
        std::string error;
    };
    // Several integers would look harmless if cut to 32 bits: 4294967297 is 2^32 + 1 and would
    // become 1, 4294967296 would become 0. The frame limit is the limit in seconds at 60 frames
    // each: 86400 x 60 = 5184000. 1e39 is past the largest float, about 3.4e38. In the last case
    // 1e11 seconds are some 3169 years, which taken from 2027 lands before year 1.
    const std::vector<Case> cases{
        {R"({"step":7})", R"(line 1: no "step")"},
        // Members of the wrong type, null among them.
        {R"({"step":"dump","what":"text","object":null})", R"(line 1: "object" must be an object name)"},
        {R"({"step":"dump","what":"object"})", R"(line 1: "object" must be an object name)"},
        {R"({"step":"dump","what":"scene","object":7})", R"(line 1: "object" must be an object name)"},
        {R"({"step":"dump","what":null})", R"(line 1: "what" must be what to dump)"},
        {R"({"step":"click","object":null})", R"(line 1: "object" must be an object name)"},
        {R"({"step":"call","object":null,"component":"Text","action":"SetText"})",
         R"(line 1: "object" must be an object name)"},
        {R"({"step":"call","object":"TitleText","component":5,"action":"SetText"})",
         R"(line 1: "component" must be a component type)"},
        {R"({"step":"call","object":"TitleText","component":"Text","action":"SetText","args":"x"})",
         R"(line 1: "args" must be an array of at most one value)"},
        {R"({"step":"setInt","key":null,"value":1})", R"(line 1: "key" must be a key)"},
        {R"({"step":"setFloat","key":"k","value":"1"})", R"(line 1: "value" must be a number)"},
        {R"({"step":"setString","key":"k","value":3})", R"(line 1: "value" must be a text)"},
        {R"({"step":"load","scene":null})", R"(line 1: "scene" must be a scene name)"},
        {R"({"step":"load","buildIndex":1.0})", R"(line 1: "buildIndex" must be a whole number from 0)"},
        {R"({"step":"load","scene":"Start","buildIndex":0})",
         R"(line 1: load takes "scene" or "buildIndex", not both)"},
        {R"({"step":"frames","n":"10"})", R"(line 1: "n" must be a whole number from 0)"},
        {R"({"step":"clock","utc":null})", R"(line 1: "utc" must be a time like 2027-01-01T10:00:00Z)"},
        {R"({"step":"zone","offsetMinutes":60.5})", R"(line 1: "offsetMinutes" must be an integer)"},
        // Integers past 32 bits, which used to wrap.
        {R"({"step":"setInt","key":"k","value":18446744073709551615})", R"(line 1: "value" must fit in 32 bits)"},
        {R"({"step":"setInt","key":"k","value":2147483648})", R"(line 1: "value" must fit in 32 bits)"},
        {R"({"step":"setInt","key":"k","value":-2147483649})", R"(line 1: "value" must fit in 32 bits)"},
        {R"({"step":"load","buildIndex":4294967297})", R"(line 1: "buildIndex" must be at most 2147483647)"},
        {R"({"step":"load","buildIndex":-1})", R"(line 1: "buildIndex" must not be negative)"},
        {R"({"step":"swap","from":[2147483648,0],"to":[0,0]})",
         R"(line 1: "from" [2147483648,0] is outside any board)"},
        {R"({"step":"swap","from":[0,0],"to":[0,-4294967296]})",
         R"(line 1: "to" [0,-4294967296] is outside any board)"},
        {R"({"step":"zone","offsetMinutes":4294967296})", R"(line 1: "offsetMinutes" must be from -1080 to 1080)"},
        {R"({"step":"zone","offsetMinutes":-1081})", R"(line 1: "offsetMinutes" must be from -1080 to 1080)"},
        {std::string(LOAD_LEVEL_1) +
             R"({"step":"call","component":"ScoreManager","action":"AddScore","args":[4294967296]})",
         R"(line 2: action "AddScore" takes an integer that fits in 32 bits)"},
        // Floats past a float, and spans past a day or past the clock's years.
        {R"({"step":"setFloat","key":"k","value":1e39})", R"(line 1: "value" must fit in a 32-bit float)"},
        {R"({"step":"setFloat","key":"k","value":-1e39})", R"(line 1: "value" must fit in a 32-bit float)"},
        {R"({"step":"frames","n":18446744073709551615})", R"(line 1: "n" must be at most 5184000)"},
        {R"({"step":"frames","n":5184001})", R"(line 1: "n" must be at most 5184000)"},
        {R"({"step":"frames","n":-1})", R"(line 1: "n" must not be negative)"},
        {R"({"step":"seconds","s":86400.5})", R"(line 1: "s" must be at most 86400)"},
        {R"({"step":"seconds","s":1e300})", R"(line 1: "s" must be at most 86400)"},
        {R"({"step":"until","what":"still","timeout":1e19})", R"(line 1: "timeout" must be at most 86400)"},
        {R"({"step":"clockAdvance","s":1e300})", R"(line 1: "s" must keep the clock within the years 1 to 9999)"},
        {R"({"step":"clock","utc":"2027-01-01T10:00:00Z"}
{"step":"clockAdvance","s":-1e11})",
         R"(line 2: "s" must keep the clock within the years 1 to 9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A valid dump follows each bad step. It would print a second line if the run went on,
        // which is what the count below looks for. The added line break keeps it off the bad
        // step's own line.
        const RunResult r = RunScript(c.script + "\n" + R"({"step":"dump","what":"scene"})" + "\n");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.lines.size(), 1u) << "only the error prints, nothing after it runs: " << r.out;
        // The count above is an EXPECT, so the loop goes on after a failure to the other cases;
        // this guard keeps front() from being called on an empty vector.
        if (!r.lines.empty()) {
            // The whole object is compared: "error" must be the only member and its text must
            // match to the last character. The nested braces make an object with one pair, not an
            // array.
            EXPECT_EQ(r.lines.front(), nlohmann::json({{"error", c.error}}));
        }
    }
}

// The accepted side of the limits tested above: -1081 minutes is refused and -1080 taken,
// 2147483648 is refused and 2147483647 taken. Zero is a valid number of frames and a valid build
// index. The load comes after the writes, so the dump also shows that stored keys outlive a change
// of scene.
TEST(StepFieldsRunnerTest, ValuesAtTheLimitsAreTakenAsGiven) {
    const RunResult r = RunScript(R"({"step":"setInt","key":"top","value":2147483647}
{"step":"setInt","key":"bottom","value":-2147483648}
{"step":"setFloat","key":"big","value":3e38}
{"step":"zone","offsetMinutes":-1080}
{"step":"zone","offsetMinutes":1080}
{"step":"frames","n":0}
{"step":"load","buildIndex":0}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.lines.at(0), nlohmann::json::parse(R"({"settings":{
        "big":{"float":3e38},"bottom":{"int":-2147483648},"top":{"int":2147483647}}})"));
}

// A bad option is reported as plain text on stderr, unlike a bad step, whose error is a JSON line
// on stdout.
TEST(StepFieldsRunnerTest, OptionValuesOutOfRangeAreRefusedWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The numbers fail at different depths. 5184001 is one over the limit, 9223372036854775807
    // still fits in 64 bits, and 99999999999999999999 does not, yet all three must give the same
    // message. 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold. nan
    // compares false with everything, so a test for "greater than the limit" alone would let it
    // through.
    const std::vector<Case> cases{
        {{"--frames", "5184001"}, "--frames needs a whole number from 0 to 5184000"},
        {{"--frames", "9223372036854775807"}, "--frames needs a whole number from 0 to 5184000"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number from 0 to 5184000"},
        {{"--seconds", "86401"}, "--seconds needs a number from 0 to 86400"},
        {{"--seconds", "1e300"}, "--seconds needs a number from 0 to 86400"},
        {{"--seconds", "inf"}, "--seconds needs a number from 0 to 86400"},
        {{"--seconds", "nan"}, "--seconds needs a number from 0 to 86400"},
        {{"--build-index", "4294967297"}, "--build-index needs a whole number from 0"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
    };
    TempDir data;
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--data-dir", data.Path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Both elements are read here, so each case must give an option and its value.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const RunResult r = RunOrbita(args);
        EXPECT_EQ(r.exitCode, 2);
        // The message must open stderr and, because of the line break, end where the table says.
        // Text after that first line is allowed.
        EXPECT_EQ(r.err.rfind("orbita: " + c.error + "\n", 0), 0u) << r.err;
    }
}
