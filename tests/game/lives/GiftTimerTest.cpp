/*
 * Exercises the two free gift timers through their static functions, with an engine but no scene.
 * A case sets an interval, collects, moves the fake clock and then reads the outcome from the
 * settings store, the log and the recorded notifications. The intervals belong to the classes and
 * not to an instance, so the base fixture's set-up returns them to zero before each case, and a
 * case that needs a wait must call initialization first. A timer's lasting state is a count and a
 * moment in the store, and the moment matters only once the count is above 0.
 */
#include <climits>

#include "tests/game/lives/GiftFixture.h"

using orbita::FreeGiftController;
using orbita::FreeLifeController;
using orbita::GiftTimer;

// The two timers share their rules; the cases run on the main gift unless they compare the two.
class GiftTimerTest : public GiftFixture {
protected:
    // The notification service is set on the engine object, so it has to come after MakeEngine;
    // another MakeEngine in a case would need it set again.
    void SetUp() override {
        GiftFixture::SetUp();
        MakeEngine();
        engine->SetService<engine::NotificationScheduler>(&notifications);
    }
    // Counting in double keeps fractions of a second: with 7140 s left of two hours this gives
    // 1.98333, not 1.
    static double HoursLeft() {
        return std::chrono::duration<double>(FreeGiftController::remainigTimeForFreeGift()).count() / HOUR;
    }
};

TEST_F(GiftTimerTest, FirstGiftIsAvailableAtOnceAndItsCollectionReadsNoMoment) {
    FreeGiftController::initialization(2, 0, 0);
    // The unreadable text is planted while the count is still missing, which reads as 0, so any
    // warning would show that the moment was read too early.
    store->SetString("FreeGiftTimeStamp", "not a date");
    EXPECT_TRUE(FreeGiftController::checkFreeGiftsStatus());
    EXPECT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 1);
    EXPECT_EQ(Warnings("FreeGiftTimeStamp"), 0) << "a count of 0 reads no moment";
    const std::string moment = store->GetString("FreeGiftTimeStamp");
    ASSERT_FALSE(moment.empty());
    // The moment is stored as a signed 64-bit decimal, so a set top bit makes it negative. It has
    // to be read back with its sign before FromBinary turns it into UTC ticks.
    EXPECT_EQ(moment[0], '-') << "the local binary form has its top bit set";
    EXPECT_EQ(engine::Clock::FromBinary(std::stoll(moment)), clock.UtcTicks());
}

TEST_F(GiftTimerTest, TwoHourIntervalCountsDownAndOpensAfterTwoHours) {
    FreeGiftController::initialization(2, 0, 0);
    EXPECT_EQ(FreeGiftController::TotalTimeInSeconds(), 7200);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_DOUBLE_EQ(HoursLeft(), 2);
    EXPECT_FALSE(FreeGiftController::checkFreeGiftsStatus());
    // At 7199 s the gift is still shut; the next second makes 7200, and the limit itself counts as
    // due.
    clock.Advance(2 * HOUR - 1);
    EXPECT_FALSE(FreeGiftController::checkFreeGiftsStatus());
    clock.Advance(1);
    EXPECT_TRUE(FreeGiftController::checkFreeGiftsStatus());
    EXPECT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 2);
}

TEST_F(GiftTimerTest, ClockSetBackLengthensTheWaitUpToTheIntervalAndBehindTheLastCollectionRefuses) {
    FreeGiftController::initialization(2, 0, 0);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    // The clock goes to 1.5 h after the collection and back to 0.5 h, so 1.5 h of the two remain.
    // The stored moment still lies in the past and stands as it is.
    clock.Advance(1.5 * HOUR);
    clock.Advance(-HOUR);
    EXPECT_DOUBLE_EQ(HoursLeft(), 1.5) << "an hour further";
    EXPECT_EQ(Warnings("FreeGiftTimeStamp"), 0);
    // Now the clock is half an hour before the collection, which would leave 2.5 h. The wait is
    // cut to 2 h by storing the present as the new moment, so the second reading finds nothing to
    // mend and adds no warning.
    clock.Advance(-HOUR);
    EXPECT_DOUBLE_EQ(HoursLeft(), 2) << "never further than the interval";
    EXPECT_DOUBLE_EQ(HoursLeft(), 2);
    EXPECT_EQ(Warnings("FreeGiftTimeStamp"), 1) << "brought in once";
    EXPECT_EQ(engine::Clock::FromBinary(std::stoll(store->GetString("FreeGiftTimeStamp"))), clock.UtcTicks());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 1);

    clock.Advance(3 * HOUR);  // due, so only the clock can refuse now
    const std::string moment = store->GetString("FreeGiftTimeStamp");
    // Drops the notification of the first collection, so that the checks below see only what a
    // refused attempt might send.
    notifications.TakeNew();
    for (double back : {2 * HOUR, 0.0}) {  // behind the last collection, then exactly on it
        SCOPED_TRACE(back);
        // The clock is set from the stored moment rather than advanced, so each round stands on
        // its own and the 0.0 round hits the moment to the tick.
        clock.SetUtcTicks(engine::Clock::FromBinary(std::stoll(moment)).value() -
                          static_cast<std::int64_t>(back) * engine::Clock::TICKS_PER_SECOND);
        EXPECT_FALSE(FreeGiftController::handleFreeGiftCollected());
        EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 1);
        EXPECT_EQ(store->GetString("FreeGiftTimeStamp"), moment);
        EXPECT_TRUE(notifications.TakeNew().empty());
    }
}

// One of five hours has gone, so four remain at every offset from -600 to 840 minutes. The moment
// is written in a local form but compared as UTC, otherwise the offsets would shift the wait.
TEST_F(GiftTimerTest, TimeZoneChangeLeavesTheRemainingTime) {
    FreeGiftController::initialization(5, 0, 0);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    clock.Advance(HOUR);
    for (int offset : {-600, 0, 60, 345, 840}) {
        SCOPED_TRACE(offset);
        clock.SetOffsetMinutes(offset);
        EXPECT_DOUBLE_EQ(HoursLeft(), 4);
    }
}

TEST_F(GiftTimerTest, NoIntervalOpensAgainOnceTheClockHasMoved) {
    // The interval is still the zero from the set-up. A check then says yes at once, but a
    // collection also needs the clock to be past the last one, so a yes from the check does not
    // promise that collecting succeeds.
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_TRUE(FreeGiftController::checkFreeGiftsStatus());
    EXPECT_FALSE(FreeGiftController::handleFreeGiftCollected()) << "the clock has not moved";
    clock.Advance(0.001);
    EXPECT_TRUE(FreeGiftController::handleFreeGiftCollected());
}

TEST_F(GiftTimerTest, TheTwoGiftsAreIndependent) {
    FreeGiftController::initialization(2, 0, 0);
    FreeLifeController::initialization(0, 30, 0);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_FALSE(store->HasKey("FreeGiftsPickedLife"));
    EXPECT_FALSE(store->HasKey("FreeGiftTimeStampLife"));
    EXPECT_TRUE(FreeLifeController::checkFreeGiftsStatus());
    // Without this minute both collections would store the same moment, and the comparison of the
    // two keys could not tell them apart. The main gift then has 7200 - 60 = 7140 s left.
    clock.Advance(60);
    ASSERT_TRUE(FreeLifeController::handleFreeGiftCollected());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 1);
    EXPECT_EQ(store->GetInt("FreeGiftsPickedLife"), 1);
    EXPECT_NE(store->GetString("FreeGiftTimeStamp"), store->GetString("FreeGiftTimeStampLife"));
    EXPECT_DOUBLE_EQ(HoursLeft(), 2 - 60 / HOUR);
}

TEST_F(GiftTimerTest, EachCollectionSchedulesTheNotificationWithItsParameters) {
    // The delay is the whole interval in seconds: 3600 + 2 * 60 + 3 = 3723 for the main gift and
    // 30 * 60 = 1800 for the other. The list keeps the order of the collections.
    FreeGiftController::initialization(1, 2, 3);
    FreeLifeController::initialization(0, 30, 0);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    ASSERT_TRUE(FreeLifeController::handleFreeGiftCollected());
    const auto sent = notifications.TakeNew();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& n : sent) {
        EXPECT_EQ(n.title, "¡Regalo sorpresa!");
        EXPECT_EQ(n.tickerText, "¡Reclama tu regalo gratis!");
        EXPECT_TRUE(n.sound && n.vibration && n.light);
        EXPECT_EQ(n.smallIcon, "message");
        EXPECT_EQ(n.smallIconColor, (engine::NotificationColor{0, 0, 0.7f, 1}));
        EXPECT_EQ(n.largeIcon, "app_icon");
        EXPECT_GE(n.id, 0);
        EXPECT_LT(n.id, INT_MAX);
    }
    EXPECT_EQ(sent[0].delaySeconds, 3723);
    EXPECT_EQ(sent[0].message, "¡Toca para reclamar tu regalo gratis!");
    EXPECT_EQ(sent[1].delaySeconds, 1800);
    EXPECT_EQ(sent[1].message, "¡El astronauta tiene un regalo para ti!");
}

TEST_F(GiftTimerTest, DamagedMomentReadsAsNeverCollectedWithOneWarningAndIsRewritten) {
    FreeGiftController::initialization(2, 0, 0);
    store->SetInt("FreeGiftsPicked", 3);
    // The moment is read because the count is 3. Besides plain text and trailing letters, the list
    // has a number too long for 64 bits and one that fits, 2 to the power of 62, but is still
    // refused as a moment.
    for (const char* damaged : {"yesterday", "", "12abc", "99999999999999999999", "4611686018427387904"}) {
        SCOPED_TRACE(damaged);
        engine->GetLog().Clear();
        store->SetString("FreeGiftTimeStamp", damaged);
        // Repeated checks of one damaged text warn once, while each new text in the list warns
        // again; the log is cleared per round so that the count starts at 0.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(FreeGiftController::checkFreeGiftsStatus());
        EXPECT_EQ(Warnings("\"FreeGiftTimeStamp\""), 1) << "one warning naming the key";
        EXPECT_FALSE(engine->GetLog().Contains(std::string("holds \"") + damaged)) << "the text stays out";
    }
    EXPECT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 4);
    EXPECT_DOUBLE_EQ(HoursLeft(), 2) << "a good moment was written over the damaged one";
}

TEST_F(GiftTimerTest, CountAtTheTopOfTheRangeStaysThere) {
    // One more would overflow a signed int, so the count is held while the collection itself still
    // succeeds.
    store->SetInt("FreeGiftsPicked", INT_MAX);
    ASSERT_TRUE(FreeGiftController::handleFreeGiftCollected());
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), INT_MAX);
}
