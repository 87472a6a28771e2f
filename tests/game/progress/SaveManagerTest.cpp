/*
 * Checks how saved progress travels between the SaveManager component and the settings store. Each
 * SaveManager case writes a one-object scene with the component JSON it needs, loads it in a new
 * engine and compares the store's text and numbers with the fields in memory. The KeySave record
 * is read when the scene starts, so a case that wants it runs a frame or calls Load itself. The
 * last test needs no engine and checks the key table and the helpers that build a level's keys.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/platform/JsonRecord.h"
#include "game/progress/Keys.h"
#include "game/progress/SaveManager.h"
#include "tests/support/GameFixture.h"

using namespace orbita;

class SaveManagerTest : public GameFixture {
protected:
    // A second call in one test plays a later run: the store keeps its values while the component
    // starts over from the new JSON.
    SaveManager& Manager(const std::string& config = R"({"type":"SaveManager"})") {
        assets.Write("scenes/First.json", R"({"objects":[{"name":"SaveManager","components":[)" + config + "]}]}");
        MakeEngine();
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        return *SaveManager::Instance();
    }
};

TEST_F(SaveManagerTest, RecordJsonIsOneObjectWithItsThreeMembersInOrder) {
    EXPECT_EQ(engine::ToJsonText(SaveData{1, 2500, 3}), R"({"indexLevel":1,"scoreLevel":2500,"starLevel":3})");
    // Nonzero members to begin with, so that a 0 afterwards can only come from the reading.
    SaveData d{9, 9, 9};
    ASSERT_TRUE(engine::FromJsonText(R"({"scoreLevel":40})", d));
    EXPECT_EQ(d, (SaveData{0, 40, 0})) << "absent members read 0";
}

TEST_F(SaveManagerTest, SaveWritesTheConfiguredRecordsAndLoadReadsOneRecordAtSceneStart) {
    auto& m = Manager(R"({"type":"SaveManager","gameScoreLevel":[{"indexLevel":1,"scoreLevel":100},{"starLevel":2}]})");
    m.Save();
    EXPECT_EQ(store->GetString("KeySave"),
              R"([{"indexLevel":1,"scoreLevel":100,"starLevel":0},{"indexLevel":0,"scoreLevel":0,"starLevel":2}])");
    m.Load();
    EXPECT_FALSE(m.progress) << "the array form is not one record";

    // One object, not the list that Save wrote, is what Load takes. The missing scoreLevel reads
    // 0, hence {4, 0, 1}.
    store->SetString("KeySave", R"({"indexLevel":4,"starLevel":1})");
    auto& fresh = Manager();
    EXPECT_FALSE(fresh.progress) << "read when the scene starts, not before";
    Frames(1);
    ASSERT_TRUE(fresh.progress);
    EXPECT_EQ(*fresh.progress, (SaveData{4, 0, 1}));
}

TEST_F(SaveManagerTest, BadOrEmptyTextLeavesProgressAsItWas) {
    auto& m = Manager();
    Frames(1);
    EXPECT_FALSE(m.progress) << "a new player has none";
    store->SetString("KeySave", R"({"indexLevel":2})");
    m.Load();
    // Level 2 was read from good text before, so a failed read that cleared or half filled the
    // record would show.
    for (const char* text : {"", "{not json", "[1,2]", R"({"indexLevel":"two"})", "42"}) {
        store->SetString("KeySave", text);
        m.Load();
        ASSERT_TRUE(m.progress) << text;
        EXPECT_EQ(m.progress->indexLevel, 2) << text;
    }
}

TEST_F(SaveManagerTest, SmallKeysAndTheirMissingDefaults) {
    auto& m = Manager();
    EXPECT_EQ(m.LoadLevelNextIndex(), 1) << "1, not 0, while missing";
    EXPECT_EQ(m.LoadLife(), 0);
    EXPECT_EQ(m.LoadScore(), 0);
    EXPECT_EQ(m.LoadLevelOld(), "");
    m.SaveLife(1);
    EXPECT_EQ(store->GetInt("Life"), 1) << "a missing Life stores the amount";
    // SaveLife adds to the stored count: 1 and then 4 more read 5.
    m.SaveLife(4);
    EXPECT_EQ(m.LoadLife(), 5);
    m.SaveScore(1800);
    m.SaveLevelOld("Level 3");
    // A stored 0 must not be mistaken for a missing key, which reads 1.
    m.SaveLevelNextIndex(0);
    EXPECT_EQ(m.LoadScore(), 1800);
    EXPECT_EQ(m.LoadLevelOld(), "Level 3");
    EXPECT_EQ(m.LoadLevelNextIndex(), 0);
}

TEST_F(SaveManagerTest, HeartsStopAtTheLimitsOfInt) {
    const struct {
        int stored;
        int add;
        int after;
    } cases[] = {{INT_MAX, 1, INT_MAX}, {INT_MIN, -1, INT_MIN}, {INT_MAX, INT_MIN, -1}};
    // INT_MAX plus INT_MIN is -1 and fits, so the limit applies to the true sum and not to one
    // operand.
    auto& m = Manager();
    for (const auto& c : cases) {
        store->SetInt("Life", c.stored);
        m.SaveLife(c.add);
        EXPECT_EQ(m.LoadLife(), c.after) << c.stored << " + " << c.add;
    }
}

TEST_F(SaveManagerTest, LoadDataZeroesOnlyTheFirstRecordInMemory) {
    auto& m = Manager(R"({"type":"SaveManager","gameScoreLevel":[{"indexLevel":5},{"indexLevel":6}]})");
    m.LoadData();
    EXPECT_EQ(m.gameScoreLevel[0].indexLevel, 0);
    EXPECT_EQ(m.gameScoreLevel[1].indexLevel, 6);
    EXPECT_FALSE(store->HasKey("KeySave"));
    m.gameScoreLevel.clear();
    m.LoadData();  // nothing to change, nothing breaks
}

TEST(KeysTest, TableHasEveryFixedKeyOnceWithComposedHelpers) {
    std::set<std::string_view> names;
    // insert gives false for a name already in the set, so a repeated key fails here and is named.
    for (const auto& k : keys::FIXED_KEYS) EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(names.size(), 30u);
    EXPECT_EQ(keys::LevelNumber(3), "Level 3");
    EXPECT_EQ(keys::LevelWin("Level 3"), "Level 3win");
    EXPECT_EQ(keys::LevelScore("Level 3"), "Level 3score");
    EXPECT_EQ(keys::LevelStar("Level 3"), "Level 3star");
}
