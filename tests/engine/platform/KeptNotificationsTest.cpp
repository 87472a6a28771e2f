/*
 * Covers the stored list of notifications that the game itself has to show. Make turns a delay
 * into a due moment, Add stores the entry, TakeDue removes and returns what has fallen due, and
 * NextDue names the next moment to wait for. The list lives in the settings store rather than in
 * the object, so a new KeptNotifications on the same store plays the next start of the game.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/KeptNotifications.h"
#include "engine/platform/SettingsStore.h"

namespace {

using engine::KeptNotifications;

// Seconds since 1970, a fixed moment passed in by hand so that no case depends on the real time.
constexpr std::int64_t NOW = 1'800'000'000;

class KeptNotificationsTest : public testing::Test {
protected:
    void SetUp() override { log.SetEcho(false); }

    static engine::Notification Gift(int id, std::int64_t delay) {
        return {.id = id, .delaySeconds = delay, .title = "¡Regalo sorpresa!", .message = "m", .largeIcon = "app_icon"};
    }
    static std::vector<int> Ids(const std::vector<KeptNotifications::Entry>& entries) {
        std::vector<int> ids;
        for (const auto& e : entries) ids.push_back(e.id);
        return ids;
    }

    // Must be declared before store, whose initializer uses it: members are built in the order of
    // declaration and destroyed in reverse.
    engine::Log log;
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory(log);
};

TEST_F(KeptNotificationsTest, DueOnesAreHandedOutOnceAndTheOthersWait) {
    struct Case {
        const char* name;
        std::int64_t now;
        std::vector<int> taken;
        std::vector<int> left;
        std::optional<std::int64_t> next;
    };
    // Asked for at NOW: 1 in 60 s, 2 at once, 3 in 1800 s; 4 is a desktop timer's, never the taker's.
    const Case cases[] = {
        {"at the asking", NOW, {2}, {1, 3, 4}, NOW + 60},
        {"a second before the first", NOW + 59, {2}, {1, 3, 4}, NOW + 60},
        {"when the first falls due", NOW + 60, {2, 1}, {3, 4}, NOW + 1800},
        {"at a later start, all of them missed", NOW + 86400, {2, 1, 3}, {4}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, since entries left over from the previous one would be handed
        // out again.
        store = engine::SettingsStore::OpenInMemory(log);
        KeptNotifications kept(*store, log);
        kept.Add(KeptNotifications::Make(Gift(1, 60), NOW));
        kept.Add(KeptNotifications::Make(Gift(2, 0), NOW));
        kept.Add(KeptNotifications::Make(Gift(3, 1800), NOW));
        KeptNotifications::Entry carried = KeptNotifications::Make(Gift(4, 30), NOW);
        // Marks the entry as taken over by a desktop timer. It is due at NOW + 30, yet it is never
        // handed out, and NextDue passes over it to name NOW + 60.
        carried.carried = true;
        kept.Add(carried);

        // The result is ordered by due moment, not by insertion: 2 is due at NOW and comes before
        // 1, due at NOW + 60. An entry counts as due in the very second it names.
        EXPECT_EQ(Ids(kept.TakeDue(c.now)), c.taken);
        EXPECT_EQ(Ids(kept.Load()), c.left);
        EXPECT_EQ(kept.NextDue(), c.next);
        EXPECT_TRUE(kept.TakeDue(c.now).empty()) << "none is handed out twice";
    }
}

TEST_F(KeptNotificationsTest, AMissedOneIsHandedOutAtTheNextStartOnlyIfTheLastDidNotShowIt) {
    {
        KeptNotifications firstRun(*store, log);
        firstRun.Add(KeptNotifications::Make(Gift(1, 60), NOW));
        firstRun.Add(KeptNotifications::Make(Gift(2, 7200), NOW));
        // Taking an entry also removes it from the store, which is why the next start gets 2
        // alone.
        EXPECT_EQ(Ids(firstRun.TakeDue(NOW + 120)), std::vector<int>{1}) << "shown while the game ran";
    }
    KeptNotifications nextStart(*store, log);
    EXPECT_EQ(Ids(nextStart.TakeDue(NOW + 7200)), std::vector<int>{2});
    // With the last entry gone the key itself is removed, not left behind as an empty list.
    EXPECT_FALSE(store->HasKey(KeptNotifications::KEY)) << "nothing left to show";
    KeptNotifications thirdStart(*store, log);
    EXPECT_TRUE(thirdStart.TakeDue(NOW + 86400).empty());
}

TEST_F(KeptNotificationsTest, ADelayIsTakenAsZeroOrMoreAndWithinTheYearsTheClockNames) {
    engine::FakeClock clock(engine::Clock::UNIX_EPOCH_TICKS + NOW * engine::Clock::TICKS_PER_SECOND);
    const std::int64_t now = KeptNotifications::NowSeconds(clock);
    EXPECT_EQ(now, NOW);
    // A negative delay counts as none; the due moment never lies before the asking.
    EXPECT_EQ(KeptNotifications::Make(Gift(1, -50), now).dueSeconds, now);
    EXPECT_EQ(KeptNotifications::Make(Gift(1, 1800), now).dueSeconds, now + 1800);
    // Adding the largest delay to now would overflow, so the sum has to be clamped to a moment
    // that loading still accepts; otherwise the entry would be lost when read back.
    const std::int64_t far = KeptNotifications::Make(Gift(1, std::numeric_limits<std::int64_t>::max()), now).dueSeconds;
    KeptNotifications kept(*store, log);
    kept.Add({.id = 1, .dueSeconds = far, .title = "t", .message = "m"});
    EXPECT_EQ(kept.NextDue(), far) << "a clamped moment is one the store reads back";
}

}  // namespace
