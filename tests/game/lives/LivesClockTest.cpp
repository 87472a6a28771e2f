/*
 * Checks that the lives store keeps its stored moments sensible when the clock is moved, turned
 * back, set before 1970, or given another zone or decimal separator. A case seeds the settings or
 * changes the lives through the store's methods, moves the fake clock, and runs frames so that the
 * repeated check sees the new time. Frames do not move this clock, so the seconds left are exact.
 * Moment() reads the clock when called, so the clock must be set before anything is seeded from
 * it. A second Started() makes a new engine that knows only what the settings hold.
 */
#include "game/lives/LMConfig.h"
#include "tests/game/lives/LivesFixture.h"

class LivesClockTest : public LivesFixture {};

// Below an hour the seconds are rounded to the nearest: 59.5 and 60.5 both become 60 and show
// "1:00". From an hour on, hours are rounded up, so 3600 gives "1 hrs" and 3600.5 already "2 hrs".
TEST_F(LivesClockTest, TimerTextRoundsBelowAnHourAndCountsWholeHoursAbove) {
    // Spans past a half hour only a window's end can hold.
    const std::pair<double, const char*> cases[] = {
        {1799.4, "29:59"}, {1799.98, "30:00"}, {59.5, "1:00"},    {60.5, "1:00"},  // a half goes to the even second
        {5, "0:05"},       {0.4, "0:00"},      {3599.4, "59:59"}, {3600, "1 hrs"}, {3600.5, "2 hrs"}, {7200, "2 hrs"},
    };
    for (const auto& [left, text] : cases) {
        SCOPED_TRACE(testing::Message() << left << " s left");
        // A pending life can be at most 1800 s ahead, so longer spans are seeded as the end of a
        // window, with full lives. The missing warnings below show that no span was cut on
        // reading.
        if (left <= orbita::LMConfig::REFILL_LIFE_SECONDS) {
            Seed(4, Moment(left));
        } else {
            Seed(5, "0", Moment(left));
        }
        Started();
        EXPECT_EQ(TimerText(), text);
        EXPECT_EQ(Warnings("lm_"), 0);
    }
}

TEST_F(LivesClockTest, ClockTurnedBackMakesTheWaitLongerUpToAHalfHourAndGrantsNothing) {
    auto& lives = Started();
    lives.looseOneLife();
    // The life is due at 1800 s; at 1000 s, 800 remain, which is 13:20. Going back 600 s leaves
    // 1400, which is 23:20.
    clock.Advance(1000);
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "13:20");
    clock.Advance(-600);
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "23:20") << "600 s further, within the half hour";
    EXPECT_EQ(Warnings("lm_"), 0);

    // The clock is now 3200 s before the loss, with the life 5000 s ahead. The moment is rewritten
    // to now plus 1800 s, so the further checks in these three seconds find it in range and do not
    // warn again.
    clock.Advance(-3600);
    Still(3 * ONE_SECOND);
    EXPECT_EQ(LivesText(), "4");
    EXPECT_EQ(TimerText(), "30:00") << "never further than a half hour";
    EXPECT_EQ(Warnings("\"lm_reset_timestamp\""), 1);
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1800);

    clock.Advance(1799);
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "0:01");
    EXPECT_EQ(store->GetInt("lm_current_lives"), 4) << "not until the moment brought in";
    clock.Advance(1);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(Warnings("lm_"), 1);
}

TEST_F(LivesClockTest, ClockTurnedBackLengthensAnOpenWindowUpToItsLengthKeepingWhatItHadLeft) {
    auto& lives = Started();
    lives.getUnlimitedLives();
    // 7200 - 4000 leaves 3200 s, which is 53:20; going back 1000 s makes it 4200 s, shown as hours
    // rounded up.
    clock.Advance(4000);
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "53:20");
    clock.Advance(-1000);
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "2 hrs") << "4200 s, within the window's length";
    EXPECT_EQ(Warnings("lm_"), 0);

    // The check before this jump saw 4200 s left. The running store carries that over to the new
    // clock, so running the check before turning the clock is part of the case.
    clock.Advance(-300 * 86400.0);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "∞");
    EXPECT_EQ(TimerText(), "2 hrs");
    EXPECT_EQ(Warnings("\"lm_unlimited_timestamp\""), 1);
    const double end = clock.ParseDecimal(store->GetString("lm_unlimited_timestamp")).value();
    EXPECT_DOUBLE_EQ(end - clock.UtcSecondsSince1970(), 4200) << "what it had left, not a whole new window";
    clock.Advance(4199);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "∞");
    clock.Advance(1);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(Warnings("lm_"), 1);
}

// One turn of the clock, applied first to an open window and then to a pending life.
struct TurnedBack {
    const char* what;
    // In seconds. Each value is far longer than either period, so both stored moments land out of
    // range.
    double back;
    const char* windowText;  // the window's timer text on the turned-back clock
    const char* lifeText;    // the pending life's
};

// Across a relaunch, so the stored moments are read again on the turned-back clock: what the
// window had left is not known there, so it gets its length.
TEST_F(LivesClockTest, AClockTurnedBackKeepsTheWindowAndThePendingLifeWithinTheirPeriods) {
    const TurnedBack cases[] = {
        {"two days and a bit", 180000, "2 hrs", "30:00"},
        {"300 days", 300 * 86400.0, "2 hrs", "30:00"},
        {"100 years", 36525 * 86400.0, "2 hrs", "30:00"},
    };
    for (const TurnedBack& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before left the clock in the past, so both halves start again from T0 before
        // seeding. The hundred-year turn goes past 1970, where the present is a negative number of
        // seconds.
        clock.SetUtcSeconds(T0);
        Seed(5);
        Started().getUnlimitedLives();
        clock.Advance(-c.back);
        // The new engine finds an end 7200 s plus the whole turn ahead, for example 187200 s in
        // the first case, and brings it in to 7200 s. The log starts anew with the launch, so the
        // warning counted is this reading's.
        auto& window = Started();
        EXPECT_EQ(LivesText(), "∞");
        EXPECT_EQ(TimerText(), c.windowText);
        EXPECT_FALSE(window.canLooseLife());
        EXPECT_EQ(Warnings("\"lm_unlimited_timestamp\""), 1);
        clock.Advance(7199);
        Still(ONE_SECOND);
        EXPECT_EQ(LivesText(), "∞") << "the window still runs";
        clock.Advance(1);
        Still(ONE_SECOND);
        EXPECT_EQ(LivesText(), "5");

        clock.SetUtcSeconds(T0);
        Seed(5);
        Started().looseOneLife();
        clock.Advance(-c.back);
        auto& pending = Started();
        EXPECT_EQ(LivesText(), "4") << "no life for the turn of the clock";
        EXPECT_EQ(TimerText(), c.lifeText);
        EXPECT_EQ(Warnings("\"lm_reset_timestamp\""), 1);
        EXPECT_DOUBLE_EQ(pending.getRefillSecondsLeft(), 1800);
        clock.Advance(1799);
        Still(ONE_SECOND);
        EXPECT_EQ(LivesText(), "4");
        clock.Advance(1);
        Still(ONE_SECOND);
        EXPECT_EQ(LivesText(), "5");
        EXPECT_EQ(Warnings("lm_"), 1);
    }
}

TEST_F(LivesClockTest, NoMomentStaysNoMomentOnAClockBefore1970) {
    // This is 214 days before 1970, so a stored "0" taken as a number would lie about 18.5 million
    // seconds ahead: an open window and a life far off. It has to be recognised as no moment
    // before any arithmetic.
    ASSERT_TRUE(clock.SetUtcIso("1969-06-01T00:00:00Z"));
    auto& lives = Started();
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(TimerText(), "Full");
    EXPECT_TRUE(lives.canGetUnlimitedLives());
    EXPECT_TRUE(lives.canLooseLife());

    lives.looseOneLife();
    Still(ONE_SECOND);
    EXPECT_EQ(TimerText(), "30:00") << "a moment before 1970 is a moment like any other";
    clock.Advance(1800);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
    EXPECT_EQ(Warnings("lm_"), 0);
}

TEST_F(LivesClockTest, NoMomentFillsTheLivesOnAClockBefore1970AsOnAnyOther) {
    // At the first two times 0 lies ahead of the clock and at the third behind it; the result must
    // not depend on which.
    for (const char* at : {"1969-06-01T00:00:00Z", "1960-01-01T00:00:00Z", "2027-01-05T00:00:00Z"}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(clock.SetUtcIso(at));
        Seed(2);
        Started();
        EXPECT_EQ(LivesText(), "5") << "a pending life with no moment is long overdue";
        EXPECT_EQ(TimerText(), "Full");
        EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
        EXPECT_EQ(Warnings("lm_"), 0);
    }
}

TEST_F(LivesClockTest, ClockSetForwardGrantsTheSkippedLivesAtTheNextCheck) {
    auto& lives = Started();
    lives.looseOneLife();
    lives.looseOneLife();
    lives.looseOneLife();
    // Lives are due at 1800 and 3600 s, so 2 becomes 4 at 3700 s, and the next is due at 5400 s,
    // 1700 s away.
    clock.Advance(1800 + 1800 + 100);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "4");
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1700);
}

TEST_F(LivesClockTest, ZoneChangeChangesNothing) {
    Seed(3, Moment(1000), Moment(5000));
    auto& lives = Started();
    // The texts themselves are kept for comparison, so even a rewrite of the same moment in
    // another form would be noticed.
    const std::string regeneration = store->GetString("lm_reset_timestamp");
    const std::string unlimited = store->GetString("lm_unlimited_timestamp");
    for (int offset : {-720, 60, 840}) {
        SCOPED_TRACE(offset);
        clock.SetOffsetMinutes(offset);
        Still(ONE_SECOND);
        EXPECT_EQ(store->GetInt("lm_current_lives"), 3);
        EXPECT_EQ(store->GetString("lm_reset_timestamp"), regeneration);
        EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), unlimited);
        EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1000);
        EXPECT_EQ(TimerText(), "2 hrs") << "the window's 5000 s";
    }
}

TEST_F(LivesClockTest, MomentsKeepFifteenSignificantDigits) {
    // T0 plus a third plus 1800 has ten digits before the separator, which leaves five for the
    // fraction.
    clock.SetUtcSeconds(T0 + 1.0 / 3);
    Started().looseOneLife();
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800.33333");
}

TEST_F(LivesClockTest, CommaSeparatorRoundTripsThroughTheStore) {
    clock.SetDecimalSeparator(',');
    clock.SetUtcSeconds(T0 + 0.25);
    Started().looseOneLife();
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800,25");

    // A new launch has to parse the comma form it finds in the settings; a failed parse would show
    // as a warning.
    auto& later = Started();
    EXPECT_DOUBLE_EQ(later.getRefillSecondsLeft(), 1800);
    EXPECT_EQ(TimerText(), "30:00");
    EXPECT_EQ(Warnings("lm_"), 0);
}

TEST_F(LivesClockTest, AMomentWrittenUnderTheOtherNumberFormatIsTheSameMoment) {
    // Written with a point and read under a comma: the life is 1000.5 s ahead and the window's end
    // 500.5 s. Rejecting the point, or skipping it as a group mark, would give a warning or
    // another time.
    Seed(4, "1800001000.5", "1800000500.5");
    clock.SetDecimalSeparator(',');
    auto& lives = Started();
    Still(1);
    EXPECT_EQ(Warnings("lm_"), 0);
    EXPECT_EQ(LivesText(), "∞") << "the window is still open";
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1000.5) << "and the pending life still pending";
    clock.SetUtcSeconds(T0 + 0.5);
    // Four lives become full, so the loss that follows starts a new countdown and writes T0 + 0.5
    // + 1800.
    lives.refillOneLife();
    lives.looseOneLife();
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800,5") << "the next write uses the current form";
}
