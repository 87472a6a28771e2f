// What a replay carries of the settings store is exactly what a level's play reads: every level,
// played by the bot on a new player's store and on a veteran's (every key of the game set, every
// level won before, the services registered with a queue of replays waiting), is played back on
// a store that notes each key asked about. Each key asked is one the list names, and each key
// the list names is asked by some play; so a replay that holds only the listed keys holds all
// that could change its play, and every replay of the veteran plays back to its result.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "game/progress/Keys.h"
#include "game/progress/LevelReads.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"
#include "replay/VerifyReplay.h"
#include "tests/replay/BotReplay.h"
#include "tests/replay/InParallel.h"
#include "tests/replay/ReadingStore.h"

using namespace orbita::replay;
namespace keys = orbita::keys;

namespace {

constexpr int LEVELS = 50;

// Everything a long-time player's store may hold, the secret and the queue included.
void Veteran(engine::SettingsStore& store) {
    for (const auto& key : keys::FIXED_KEYS) {
        switch (key.type) {
            case orbita::KeyType::Int:
                store.SetInt(key.name, 3);
                break;
            case orbita::KeyType::Float:
                store.SetFloat(key.name, 0.5f);
                break;
            case orbita::KeyType::String:
                store.SetString(key.name, "0");
                break;
        }
    }
    store.SetString(keys::KEY_SAVE.name, R"({"indexLevel":2,"scoreLevel":900,"starLevel":1})");
    for (int n = 1; n <= LEVELS; ++n) {
        const std::string scene = keys::LevelNumber(n);
        store.SetInt(scene, n);
        store.SetInt(keys::LevelWin(scene), 1);
        store.SetInt(keys::LevelScore(scene), 1500);
        store.SetInt(keys::LevelStar(scene), 2);
    }
    store.SetString("Services.Token", "secret-device-token");
    store.SetString("Services.Name", "Piloto 1234");
    store.SetString("Services.Queue", R"(["{\"orbitaReplay\":1}\n"])");
    store.SetString("Services.Deal.2", R"({"deal":7,"seed":"18446744073709551615"})");
    store.SetString("notifications_pending", "[]");
}

struct Case {
    int level = 1;
    bool veteran = false;
};

std::string Name(const Case& c) { return "level " + std::to_string(c.level) + (c.veteran ? " (veteran)" : " (new)"); }

// What the plays read, and the levels won over an earlier win (which read the old score).
struct Seen {
    std::mutex mutex;
    std::set<std::string> read;
    std::set<int> wonAgain;
};

// Empty when the case holds; else what went wrong.
std::string CheckCase(const Case& c, Seen& seen) {
    const auto play = testing_support::RecordBotPlay(c.level, 1, c.veteran ? Veteran : nullptr);
    if (play.status != 0 || !play.replay) return "the bot's play: " + play.output;
    for (const auto& e : play.replay->store) {
        if (!keys::ReadByLevel(e.key, play.replay->level)) return "the replay carries \"" + e.key + "\"";
    }
    std::set<std::string> mine;
    std::mutex mineMutex;
    ReplayPlayer player(*play.replay, DefaultAssetsDir(),
                        std::make_unique<testing_support::ReadingStore>(mine, mineMutex));
    std::string error;
    if (!player.Begin(error) || !player.PlayToEnd(error)) return error;
    if (!player.Matches()) return player.Mismatch();
    for (const auto& key : mine) {
        if (!keys::ReadByLevel(key, play.replay->level)) return "the play reads \"" + key + "\", which is not listed";
    }
    std::lock_guard lock(seen.mutex);
    seen.read.insert(mine.begin(), mine.end());
    if (c.veteran && player.Reached()->won) seen.wonAgain.insert(c.level);
    return {};
}

}  // namespace

TEST(LevelReadsTest, EveryLevelReadsOnlyTheListedKeysAndEachListedKeyIsRead) {
    std::vector<Case> cases;
    for (int level = 1; level <= LEVELS; ++level) {
        cases.push_back({level, false});
        cases.push_back({level, true});
    }
    Seen seen;
    const auto failures = testing_support::InParallel(
        cases.size(), [&](std::size_t i) { return CheckCase(cases[i], seen); },
        [&](std::size_t i) { return Name(cases[i]); });
    for (const auto& f : failures) ADD_FAILURE() << f;
    // Not a key too many: each fixed key listed, and each level's own composed ones, are read.
    for (const auto& key : keys::FIXED_KEYS) {
        EXPECT_EQ(keys::ReadByLevel(key.name, "Level 1"), seen.read.contains(std::string(key.name))) << key.name;
    }
    EXPECT_GE(seen.wonAgain.size(), 10u) << "too few levels won again to see their old score read";
    for (int n = 1; n <= LEVELS; ++n) {
        const std::string scene = keys::LevelNumber(n);
        EXPECT_TRUE(seen.read.contains(keys::LevelWin(scene))) << scene;
        EXPECT_EQ(seen.read.contains(keys::LevelScore(scene)), seen.wonAgain.contains(n)) << scene;
    }
}

TEST(LevelReadsTest, TheListIsTheLevelsOwnAndNeverTheServices) {
    struct Row {
        const char* key;
        const char* level;
        bool read;
    };
    const Row rows[] = {
        {"coinValue", "Level 3", true},
        {"lm_current_lives", "Level 3", true},
        {"Level 3win", "Level 3", true},
        {"Level 3score", "Level 3", true},
        {"Level 3star", "Level 3", false},
        {"Level 30win", "Level 3", false},
        {"Level 13score", "Level 3", false},
        {"Level 4win", "Level 3", false},
        {"win", "", false},
        {"Services.Token", "Level 3", false},
        {"Services.Queue", "Level 3", false},
        {"Services.Name", "Level 3", false},
        {"Services.Deal.3", "Level 3", false},
        {"pointNavigationScrollBar", "Level 3", false},
    };
    for (const Row& r : rows) EXPECT_EQ(keys::ReadByLevel(r.key, r.level), r.read) << r.key << " in " << r.level;
}

TEST(LevelReadsTest, AnOlderHeaderWithTheWholeStoreStillPlaysAndItsExtraKeysAreIgnored) {
    auto play = testing_support::RecordBotPlay(2, 4, Veteran);
    ASSERT_TRUE(play.replay) << play.output;
    // As an older build wrote it: every key, the token and a queue that holds a replay itself.
    Replay old = *play.replay;
    const std::string nested = ReplayFile::Write(old);
    old.store.push_back({.key = "Services.Token", .kind = engine::SettingsStore::Kind::String, .s = "secret"});
    old.store.push_back({.key = "Services.Queue", .kind = engine::SettingsStore::Kind::String, .s = nested});
    old.store.push_back({.key = "Level 9win", .kind = engine::SettingsStore::Kind::Int, .i = 1, .f = 0, .s = {}});
    old.store.push_back(
        {.key = "pointNavigationScrollBar", .kind = engine::SettingsStore::Kind::Float, .i = 0, .f = 0.25f, .s = {}});
    const ReplayVerdict verdict = VerifyReplay(ReplayFile::Write(old), DefaultAssetsDir());
    EXPECT_TRUE(verdict.ok) << verdict.error;
    EXPECT_EQ(verdict.score, play.replay->result.score);
}

namespace orbita::replay {
namespace {

TEST(LevelReadsTest, AStartingStoreOutOfTheGamesReachNamesItsKey) {
    using Kind = engine::SettingsStore::Kind;
    struct Row {
        engine::SettingsStore::Entry entry;
        bool inReach;
    };
    const Row rows[] = {
        {{.key = "boosterOneValue", .kind = Kind::Int, .i = 3}, true},
        {{.key = "boosterOneValue", .kind = Kind::Int, .i = 4}, false},
        {{.key = "boosterTwoValue", .kind = Kind::Int, .i = -1}, false},
        {{.key = "boosterThreeValue", .kind = Kind::String, .s = "3"}, false},
        {{.key = "lm_current_lives", .kind = Kind::Int, .i = 7}, true},
        {{.key = "lm_current_lives", .kind = Kind::Int, .i = 8}, false},
        {{.key = "lm_extra_slots", .kind = Kind::Int, .i = 2}, true},
        {{.key = "lm_extra_slots", .kind = Kind::Int, .i = 3}, false},
        {{.key = "coinValue", .kind = Kind::Int, .i = 2147483647}, true},
        {{.key = "coinValue", .kind = Kind::Int, .i = -10}, false},
        {{.key = "Level 1score", .kind = Kind::Int, .i = 99999}, true},
    };
    for (const Row& r : rows) {
        const std::optional<std::string> why = keys::OutOfReach(r.entry);
        EXPECT_EQ(!why, r.inReach) << r.entry.key << " " << r.entry.i;
        if (why) {
            EXPECT_NE(why->find("\"" + r.entry.key + "\""), std::string::npos) << *why;
        }
    }
    Replay replay;
    replay.level = "Level 2";
    replay.store = {{.key = "coinValue", .kind = Kind::Int, .i = 5}, {.key = "Level 3win", .kind = Kind::Int, .i = 1}};
    EXPECT_EQ(StoreOutOfReach(replay), "the store holds \"Level 3win\", which Level 2 does not read");
    replay.store.pop_back();
    EXPECT_FALSE(StoreOutOfReach(replay));
}

}  // namespace
}  // namespace orbita::replay
