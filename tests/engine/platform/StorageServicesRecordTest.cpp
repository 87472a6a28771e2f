/*
 * Runs LocalGameServices over a StorageServicesRecord that writes to a MapArea, and checks what is
 * left in the area's items after good, damaged and refused records. The fixture owns the area, the
 * log and the clock, while each test opens its services on top of them, so a second Open() stands
 * for a later page visit over the same items. Warnings are counted from the shared log.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/LocalGameServices.h"
#include "engine/platform/StorageServicesRecord.h"
#include "tests/support/MapArea.h"

namespace engine {
namespace {

using testing_support::MapArea;

int Warnings(const Log& log) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.level == LogEntry::Level::Warning ? 1 : 0;
    return n;
}

// The page's achievements, kept in its storage as the desktop keeps them in its file.
class StorageServicesRecordTest : public ::testing::Test {
protected:
    // Activate() comes before the service is handed out, so a damaged record has already been
    // dealt with and logged when Open() returns.
    std::unique_ptr<LocalGameServices> Open() {
        auto services = std::make_unique<LocalGameServices>(std::make_unique<StorageServicesRecord>(area), log, clock);
        services->Activate();
        return services;
    }
    // The callback writes to a local by reference, so DeliverPending() has to run it before this
    // returns. An answer that never came stays nullopt and matches neither true nor false.
    std::optional<bool> Unlock(LocalGameServices& services, const std::string& id) {
        std::optional<bool> answer;
        services.ReportProgress(id, 100.0, [&](bool ok) { answer = ok; });
        services.DeliverPending();
        return answer;
    }

    MapArea area;
    Log log;
    FakeClock clock{Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * Clock::TICKS_PER_SECOND};
};

TEST_F(StorageServicesRecordTest, WhatOnePageVisitKeepsTheNextOneFinds) {
    {
        auto services = Open();
        EXPECT_EQ(Unlock(*services, "achievement_beginner"), true);
        services->IncrementAchievement("achievement_steps", 3, nullptr);
        services->ReportScore(1200, "leaderboard_total", nullptr);
    }
    ASSERT_TRUE(area.items.contains(StorageServicesRecord::KEY));
    auto again = Open();
    EXPECT_TRUE(again->IsUnlocked("achievement_beginner"));
    EXPECT_EQ(again->StepsOf("achievement_steps"), 3);
    EXPECT_EQ(again->BestScore("leaderboard_total"), 1200);
    EXPECT_EQ(Warnings(log), 0);
}

TEST_F(StorageServicesRecordTest, ADamagedEntryIsSetAsideAndTheServiceStartsAnew) {
    // One text is not JSON, the other is a single byte over the size limit.
    for (const std::string& damaged : {std::string("{not json"), std::string(LocalGameServices::MAX_FILE_BYTES + 1, ' ')}) {
        SCOPED_TRACE(damaged.substr(0, 9));
        // The pass before leaves an entry set aside and a fresh record, which would upset the
        // count of one below.
        area.items.clear();
        area.items[StorageServicesRecord::KEY] = damaged;
        // The log spans both passes, so only the difference counts.
        const int before = Warnings(log);
        auto services = Open();
        EXPECT_EQ(Warnings(log), before + 1);
        EXPECT_FALSE(area.items.contains(StorageServicesRecord::KEY));
        ASSERT_EQ(area.items.size(), 1u);
        EXPECT_TRUE(area.items.begin()->first.starts_with("orbita-achievements-damaged-"));
        EXPECT_EQ(area.items.begin()->second, damaged) << "kept as it was";
        EXPECT_EQ(Unlock(*services, "a"), true) << "a fresh record is written";
        EXPECT_TRUE(area.items.contains(StorageServicesRecord::KEY));
    }
}

TEST_F(StorageServicesRecordTest, AStorageThatRefusesTheWriteAnswersFalseAndWarnsOnce) {
    auto services = Open();
    area.full = true;
    EXPECT_EQ(Unlock(*services, "a"), false);
    EXPECT_EQ(Unlock(*services, "b"), false);
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_TRUE(services->IsUnlocked("a")) << "this visit still knows";
    area.full = false;
    EXPECT_EQ(Unlock(*services, "c"), true);
    // The write of "a" was refused, so it can only be here because the write for "c" stored the
    // whole record.
    EXPECT_TRUE(Open()->IsUnlocked("a")) << "the next write keeps all of them";
}

}  // namespace
}  // namespace engine
