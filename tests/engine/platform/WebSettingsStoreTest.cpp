/*
 * Checks how WebSettingsStore turns typed settings into text items of a MapArea and reads them
 * back. Sets change the store at once but reach the area at CommitFrame() or Save(), and a new
 * store over the same area plays the part of a reloaded page. Each item is named "orbita:" plus
 * the escaped key, and its text starts with a letter for the kind, as in "i:4". Items that can't
 * be read move to another name with a warning, and refused writes stay pending.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/StorageArea.h"
#include "engine/platform/WebSettingsStore.h"
#include "tests/support/MapArea.h"

namespace engine {
namespace {

using Kind = SettingsStore::Kind;

using testing_support::MapArea;

int Warnings(const Log& log) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.level == LogEntry::Level::Warning;
    return n;
}

TEST(WebSettingsStore, ValuesOfEveryKindComeBackInANewPageExactly) {
    MapArea area;
    Log log;
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "a". The rest covers the escape sign itself, a byte that is not UTF-8, a two-byte
    // letter and a line break.
    const std::string bytes("a\0b%\xff\xc3\xb1\n", 8);
    {
        WebSettingsStore store(area, log);
        store.SetInt("Lives", INT_MIN);
        store.SetInt("Max", INT_MAX);
        store.SetFloat("Volume", 0.1f);
        store.SetFloat("Tiny", FLT_TRUE_MIN);
        store.SetFloat("Nan", std::nanf(""));
        store.SetFloat("Inf", -INFINITY);
        store.SetString("Name", "Órbita ñ");
        store.SetString(bytes, bytes);
        store.SetString("Empty", "");
        store.CommitFrame();
    }
    WebSettingsStore again(area, log);
    EXPECT_EQ(again.GetInt("Lives"), INT_MIN);
    EXPECT_EQ(again.GetInt("Max"), INT_MAX);
    EXPECT_EQ(again.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(again.GetFloat("Tiny"), FLT_TRUE_MIN);
    // NaN is unequal even to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(again.GetFloat("Nan")));
    EXPECT_EQ(again.GetFloat("Inf"), -INFINITY);
    EXPECT_EQ(again.GetString("Name"), "Órbita ñ");
    EXPECT_EQ(again.GetString(bytes), bytes);
    // GetString would give an empty text for a missing key too, so HasKey tells the two apart.
    EXPECT_TRUE(again.HasKey("Empty"));
    EXPECT_EQ(Warnings(log), 0);
    // Only printable ASCII crosses into the browser.
    for (const auto& [k, v] : area.items) {
        // A byte above 0x7F is negative where char is signed and fails the first half; where char
        // is unsigned it fails the second.
        for (char c : k + v) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << k;
    }
}

TEST(WebSettingsStore, KindsFollowTheDesktopRules) {
    MapArea area;
    Log log;
    WebSettingsStore store(area, log);
    store.SetInt("K", 3);
    store.SetString("K", "tres");  // a set of another kind replaces the value
    EXPECT_EQ(store.KindOf("K"), Kind::String);
    EXPECT_EQ(store.GetInt("K", -1), -1);  // a read of the wrong kind yields the default
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    store.SetInt("b", 1);
    store.SetInt("B", 2);
    store.SetInt("\xc3\xa1", 3);
    std::vector<std::string> keys;
    for (const auto& e : store.All()) keys.push_back(e.key);
    // The order is 0x42, 0x4B, 0x62, 0xC3, so the bytes compare as unsigned: as signed values the
    // accented letter would come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "K", "b", "\xc3\xa1"}));  // by the bytes
}

TEST(WebSettingsStore, WritesReachTheBrowserOnlyWhenTheFrameCommits) {
    MapArea area;
    Log log;
    WebSettingsStore store(area, log);
    store.SetInt("Level", 4);
    EXPECT_EQ(store.GetInt("Level"), 4);  // visible at once
    EXPECT_TRUE(area.items.empty());
    store.CommitFrame();
    EXPECT_EQ(area.items.at("orbita:Level"), "i:4");
    // A delete and a set share one commit, and the whole map is compared, so a leftover
    // "orbita:Level" would show.
    store.DeleteKey("Level");
    store.SetInt("Other", 1);
    store.CommitFrame();
    EXPECT_EQ(area.items, (std::map<std::string, std::string>{{"orbita:Other", "i:1"}}));
    store.DeleteAll();
    // Save() writes without waiting for a CommitFrame().
    store.Save();
    EXPECT_TRUE(area.items.empty());
}

TEST(WebSettingsStore, ARefusedWriteWarnsOnceAndIsTriedAgain) {
    MapArea area;
    Log log;
    WebSettingsStore store(area, log);
    area.full = true;
    store.SetInt("Stars", 3);
    store.CommitFrame();
    // The second refusal repeats the attempt but adds no warning.
    store.CommitFrame();
    EXPECT_EQ(Warnings(log), 1);
    area.full = false;
    // Nothing is set again, so the value must still have been pending from the refused commits.
    store.CommitFrame();
    EXPECT_EQ(area.items.at("orbita:Stars"), "i:3");
}

TEST(WebSettingsStore, DamagedValuesAreSetAsideWithAWarning) {
    struct Case {
        std::string item;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"orbita:A", "i:2147483648"},                                                 // past 32 bits
        {"orbita:B", "i:12x"},        {"orbita:C", "i:"},    {"orbita:D", "f:1e39"},  // past the float range
        {"orbita:E", "f:abc"},        {"orbita:F", "s:50%"},                          // a broken escape
        {"orbita:G", "q:1"},          {"orbita:H", "7"},     {"orbita:%zz", "i:1"},   // a broken key
    };
    for (const Case& c : cases) {
        // Each case gets its own area and log, so that one warning means one for this item.
        MapArea area;
        area.items = {{c.item, c.text}, {"orbita:Good", "i:1"}, {"other", "x"}};
        Log log;
        WebSettingsStore store(area, log);
        EXPECT_EQ(store.All().size(), 1u) << c.text;
        EXPECT_EQ(store.GetInt("Good"), 1);
        EXPECT_EQ(Warnings(log), 1) << c.text;
        // "orbita:" is 7 characters long, so "orbita:A" becomes "orbita-damaged:A". The key keeps
        // its stored spelling, which matters for "%zz", as it can't be decoded.
        const std::string aside = "orbita-damaged:" + c.item.substr(7);
        EXPECT_EQ(area.items.count(c.item), 0u) << c.text;
        EXPECT_EQ(area.items.at(aside), c.text);
        EXPECT_EQ(area.items.at("other"), "x");  // not ours: left alone
    }
}

}  // namespace
}  // namespace engine
