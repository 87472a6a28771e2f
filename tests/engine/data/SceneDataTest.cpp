// Scene data is checked whole when it is loaded: values past their field's range, a type's own
// check and every template a field names, so that nothing bad is found half-way through play.

#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

using namespace engine;
using probe::Probe;

namespace {

// A component with a ranged field and a check across two fields.
class Gauge : public Component {
public:
    // The default 1 suits the range 1 to 5 given to Gauge but misses the 2 to 5 of StrictGauge,
    // which is how a default comes to be refused.
    int level = 1;
    int low = 0;
    int high = 0;
    void SetLevel(int value) { level = value; }
    // Returns the field to blame along with the message, so the log line can point at "high".
    // Equal values pass, which also lets a Gauge that sets neither field load with 0 and 0.
    std::optional<FieldError> CheckData() {
        if (high < low) return FieldError{"high", "is below low"};
        return std::nullopt;
    }
};

}  // namespace

class SceneDataTest : public CoreFixture {
protected:
    Engine& MakeEngineWithGauge() {
        Engine& e = MakeEngine();
        e.Registry()
            .Add<Gauge>("Gauge")
            .Field("level", &Gauge::level, {1, 5})
            .Field("low", &Gauge::low)
            .Field("high", &Gauge::high)
            .Action("SetLevel", &Gauge::SetLevel)
            .Check(&Gauge::CheckData);
        return e;
    }
    // Loads scene Second over First; the log line of the refusal, or "" when it loaded.
    std::string LoadSecond(const std::string& scene) {
        assets.Write("scenes/Second.json", scene);
        Engine& e = MakeEngineWithGauge();
        // First has to be active before Second is tried, so that a refusal can be seen to leave it
        // in place. The journal is cleared in between, so an entry found afterwards comes from the
        // attempt on Second.
        EXPECT_TRUE(e.LoadSceneNow("First"));
        Journal().clear();
        if (e.LoadSceneNow("Second")) return "";
        EXPECT_EQ(e.ActiveScene().Name(), "First");
        EXPECT_TRUE(Journal().empty()) << "no hook runs for a refused scene: " << scene;
        // Relies on the refusal being the last thing logged.
        return e.GetLog().Entries().back().text;
    }
    // Wraps a comma-separated list of components in a scene with one object named X, the name that
    // the expected messages and the Find calls use.
    static std::string Objects(const std::string& components) {
        return R"({"objects":[{"name":"X","components":[)" + components + "]}]}";
    }
};

TEST_F(SceneDataTest, BadValuesAreRefusedNamingFileObjectAndField) {
    assets.Write("templates/BadValue.json", R"({"name":"Shard","components":[{"type":"Probe","value":"many"}]})");
    // Inner is made from BadValue, so the error names the object Inner but the file BadValue.json,
    // where the value is written.
    assets.Write("templates/BadChild.json", R"({"name":"Holder","children":[{"name":"Inner","template":"BadValue"}]})");
    assets.Write("templates/NamesBad.json", R"({"name":"Pointer","components":[{"type":"Probe","copy":"BadValue"}]})");
    assets.Write("templates/BadRange.json", R"({"name":"Dial","components":[{"type":"Gauge","level":9}]})");
    struct Case {
        std::string scene;
        std::string expected;
    };
    const std::string intRange = " is outside the integer range -2147483648 to 2147483647";
    // Some integers miss 32 bits narrowly: -2147483649 is one below the lowest. 4294967296 is 2 to
    // the 32nd, which would become 0 if it were cut down instead of refused. For broken JSON the
    // column is where the text stops making sense: in "nope" it is 12, the o, since the n could
    // still begin null. The scene cut off after 23 characters gives 24, one past its end.
    const Case cases[] = {
        {Objects(R"({"type":"Probe","value":1000000000000})"),
         "object \"X\", field \"value\": 1000000000000" + intRange},
        {Objects(R"({"type":"Probe","value":-2147483649})"), "field \"value\": -2147483649" + intRange},
        {Objects(R"({"type":"Probe","value":18446744073709551615})"),
         "field \"value\": 18446744073709551615" + intRange},
        {Objects(R"({"type":"Probe","list":[1,4294967296]})"), "field \"list\": item 1: 4294967296" + intRange},
        {Objects(R"({"type":"Probe","speed":1e39})"), "field \"speed\": 1e+39 is too large for a float"},
        {Objects(R"({"type":"Gauge","level":6})"), "object \"X\", field \"level\": 6 is outside 1 to 5"},
        {Objects(R"({"type":"Gauge","level":0})"), "field \"level\": 0 is outside 1 to 5"},
        {Objects(R"({"type":"Gauge","low":3,"high":2})"), "object \"X\", field \"high\": is below low"},
        {Objects(R"({"type":"Gauge"},{"type":"Probe","onMark":[{"target":"X","component":"Gauge","action":"SetLevel",)"
                 R"("arg":4294967296}]})"),
         "object \"X\", field \"onMark\": item 0: action \"SetLevel\" takes an integer that fits in 32 bits"},
        {Objects(R"({"type":"Probe","copy":"BadValue"})"),
         "object \"X\", field \"copy\": template \"BadValue\" cannot be copied: templates/BadValue.json: object "
         "\"Shard\", field \"value\": expected an integer"},
        {Objects(R"({"type":"Probe","copy":"BadChild"})"),
         "field \"copy\": template \"BadChild\" cannot be copied: templates/BadValue.json: object \"Inner\", field "
         "\"value\""},
        {Objects(R"({"type":"Probe","copy":"NamesBad"})"),
         "field \"copy\": template \"NamesBad\" cannot be copied: templates/NamesBad.json: object \"Pointer\", field "
         "\"copy\": template \"BadValue\" cannot be copied: templates/BadValue.json"},
        {Objects(R"({"type":"Probe","copy":"BadRange"})"),
         "template \"BadRange\" cannot be copied: templates/BadRange.json: object \"Dial\", field \"level\": 9 is "
         "outside 1 to 5"},
        {"{\"objects\":[\n  {\"name\":\"X\",\n   \"tag\": nope}]}",
         "scenes/Second.json: not valid JSON at line 3, column 12: syntax error"},
        {R"({"objects":[{"name":"X")", "scenes/Second.json: not valid JSON at line 1, column 24: syntax error"},
        {R"({"objects":[{"name":"X","position":[1e400,0]}]})", "scenes/Second.json: not valid JSON: number overflow"},
        // Spaces between two tokens keep them apart: never read as one number or word.
        {"{\"objects\":[{\"name\":\"X\",\"position\":[1 2]}]}",
         "scenes/Second.json: not valid JSON at line 1, column 39: syntax error"},
        {"{\"objects\":[{\"name\":\"X\",\"active\":tr ue}]}",
         "scenes/Second.json: not valid JSON at line 1, column 36: syntax error"},
    };
    // The expected text is searched for as a part of the line, so several cases spell out only the
    // piece that is theirs. An empty line, meaning that the scene loaded, fails both checks.
    for (const auto& c : cases) {
        const std::string line = LoadSecond(c.scene);
        EXPECT_NE(line.find(c.expected), std::string::npos) << c.scene << "\n" << line;
        EXPECT_NE(line.find("scenes/Second.json"), std::string::npos) << line;
    }
}

// Each limit is itself allowed: the lowest and highest 32-bit integers, level 5 out of 1 to 5, and
// low equal to high.
TEST_F(SceneDataTest, ValuesAtTheEdgesOfTheirRangeLoad) {
    assets.Write(
        "scenes/Second.json",
        Objects(
            R"({"type":"Probe","value":-2147483648,"list":[2147483647]},{"type":"Gauge","level":5,"low":2,"high":2})"));
    Engine& e = MakeEngineWithGauge();
    ASSERT_TRUE(e.LoadSceneNow("Second")) << e.GetLog().Entries().back().text;
    EXPECT_EQ(e.Find("X")->GetComponent<Probe>()->value, -2147483648);
    EXPECT_EQ(e.Find("X")->GetComponent<Probe>()->list, std::vector<int>{2147483647});
    EXPECT_EQ(e.Find("X")->GetComponent<Gauge>()->level, 5);
}

TEST_F(SceneDataTest, ARangedFieldLeftAtADefaultOutsideItsRangeIsRefused) {
    assets.Write("scenes/Second.json", Objects(R"({"type":"StrictGauge"})"));
    Engine& e = MakeEngine();
    // The same class under a second name, with a range its default misses. The scene gives no
    // level, so the range check has to cover values the data leaves out, and the message marks
    // such a value as the default.
    e.Registry().Add<Gauge>("StrictGauge").Field("level", &Gauge::level, {2, 5});
    EXPECT_FALSE(e.LoadSceneNow("Second"));
    const std::string& line = e.GetLog().Entries().back().text;
    EXPECT_NE(line.find("object \"X\", field \"level\": 1 is outside 2 to 5 (the default)"), std::string::npos) << line;
}

TEST_F(SceneDataTest, TemplatesNamedByFieldsAreBuiltWithoutWakingAndTemplatesThatNameEachOtherLoad) {
    // Ping names Pong and Pong names Ping, so a check that simply followed the names would never
    // end.
    assets.Write("templates/Ping.json",
                 R"({"name":"Ping","components":[{"type":"Probe","label":"ping","copy":"Pong"}]})");
    assets.Write("templates/Pong.json",
                 R"({"name":"Pong","components":[{"type":"Probe","label":"pong","copy":"Ping"}]})");
    assets.Write("scenes/Second.json", Objects(R"({"type":"Probe","label":"main","copy":"Ping"})"));
    Engine& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("Second")) << e.GetLog().Entries().back().text;
    EXPECT_EQ(Journal(), (std::vector<std::string>{"main.Awake", "main.OnEnable"})) << "the checks wake nothing";
    EXPECT_EQ(e.ActiveScene().Objects().size(), 1u) << "and leave nothing behind";
    Journal().clear();
    ASSERT_NE(e.Instantiate("Ping", {}), nullptr);
    // Only Ping wakes: a template named by a field is not made along with the copy that names it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ping.Awake", "ping.OnEnable"}));
}

TEST_F(SceneDataTest, AChainOfTemplatesNamingTheNextEndsAtABound) {
    // T0 names T1 and so on up to T20, which names none, so the chain has an end and no circle. It
    // is refused for its depth alone, while Ping and Pong, which do form a circle, load. T20 is
    // written too, so that the refusal cannot be put down to a missing template.
    for (int i = 0; i < 20; ++i) {
        assets.Write("templates/T" + std::to_string(i) + ".json",
                     R"({"name":"T","components":[{"type":"Probe","copy":"T)" + std::to_string(i + 1) + R"("}]})");
    }
    assets.Write("templates/T20.json", R"({"name":"T"})");
    const std::string line = LoadSecond(Objects(R"({"type":"Probe","copy":"T0"})"));
    EXPECT_NE(line.find("templates name each other too deeply"), std::string::npos) << line;
}
