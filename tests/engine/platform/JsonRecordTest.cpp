/*
 * Sends a small record through ToJsonText and FromJsonText and checks that text which doesn't
 * describe it is refused without touching the target. The two conversion functions are found by
 * nlohmann::json through argument-dependent lookup, so they must stay in the record's namespace.
 */
#include <gtest/gtest.h>

#include "engine/platform/JsonRecord.h"

namespace engine {
namespace {

struct Record {
    int level = 0;
    float score = 0.0f;
    std::string name;
};

void to_json(nlohmann::json& j, const Record& r) {
    j = {{"level", r.level}, {"score", r.score}, {"name", r.name}};
}

void from_json(const nlohmann::json& j, Record& r) {
    // value() falls back to the default for an absent member but throws if the member has the
    // wrong type, as with "seven" for level.
    r.level = j.value("level", 0);
    r.score = j.value("score", 0.0f);
    r.name = j.value("name", "");
}

TEST(JsonRecord, RoundTripsAndRefusesTextThatIsNotTheRecord) {
    Record written{7, 2.5f, "Órbita \"1\""};
    Record read;
    ASSERT_TRUE(FromJsonText(ToJsonText(written), read));
    EXPECT_EQ(read.level, 7);
    EXPECT_EQ(read.score, 2.5f);
    EXPECT_EQ(read.name, written.name);

    ASSERT_TRUE(FromJsonText(R"({"name":"x"})", read));
    // read still held level 7 from the round trip, so 0 shows that the old value was overwritten.
    EXPECT_EQ(read.level, 0) << "an absent member reads as 0";

    for (const char* text :
         {"", "{", "[1,2]", "42", "null", R"({"level":"seven"})", R"({"level":1} trailing)"}) {
        Record untouched{3, 1.0f, "kept"};
        EXPECT_FALSE(FromJsonText(text, untouched)) << text;
        EXPECT_EQ(untouched.name, "kept") << text;
    }
}

}  // namespace
}  // namespace engine
