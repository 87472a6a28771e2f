/*
 * Checks the rules of the lives store: first run, losses, timed and bought refills, unlimited
 * windows, extra slots, reset, and the mending of damaged settings. The settings store carries the
 * state from one launch to the next; a case seeds it, launches, calls the store's methods and
 * reads the keys back. Keys change within a call, but the texts may wait for the next check, so
 * text assertions often follow Still(). Launch() stops before the first frame and Started() runs
 * it, which separates what a question settles by itself from what the scene start does. The clock
 * stays at T0 unless a case moves it.
 */
#include <climits>

#include "game/lives/LMConfig.h"
#include "tests/game/lives/LivesFixture.h"

using orbita::LivesManager;
using orbita::LMConfig;

class LivesManagerTest : public LivesFixture {};

TEST_F(LivesManagerTest, FirstRunInitialisesTheKeysOnceAndShowsFullLives) {
    auto& lives = Started();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5);
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 0);
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "0");
    EXPECT_EQ(store->GetInt("lm_first_time"), 1);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(TimerText(), "Full");
    EXPECT_TRUE(engine->GetLog().Contains("First Time Init"));
    EXPECT_TRUE(lives.canPlay());
    EXPECT_FALSE(lives.canRefillLives());
    EXPECT_EQ(engine->Invokes().PendingCount(), 0u) << "full lives and no window: nothing repeats";

    store->SetInt("lm_current_lives", 2);
    // The pending moment matters: with "0" here the two lives would count as long overdue and be
    // filled to five.
    store->SetString("lm_reset_timestamp", Moment(600));
    Started();
    EXPECT_FALSE(engine->GetLog().Contains("First Time Init")) << "a later run keeps the stored lives";
    EXPECT_EQ(LivesText(), "2");
}

TEST_F(LivesManagerTest, LosingFromFullStartsTheCountdownAndLaterLossesKeepIt) {
    auto& lives = Started();
    // The countdown starts only when a loss leaves the full state: T0 + 1800 is stored here, and
    // the loss 600 s later leaves that moment alone, with 1200 s or 20:00 to go.
    lives.looseOneLife();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 4);
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800");
    EXPECT_EQ(LivesText(), "5") << "texts wait for the next check";

    clock.Advance(600);
    lives.looseOneLife();
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800") << "not restarted";
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1200);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "3");
    EXPECT_EQ(TimerText(), "20:00");
}

TEST_F(LivesManagerTest, LosingAtZeroDoesNothingAndPlayNeedsALifeOrAWindow) {
    Seed(1, Moment(1800));
    auto& lives = Started();
    // This takes the last life; the second call must leave the count at 0 and not go below.
    lives.looseOneLife();
    EXPECT_FALSE(lives.canPlay());
    EXPECT_FALSE(lives.canLooseLife());
    lives.looseOneLife();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 0);

    Seed(0, Moment(1800), Moment(60));
    EXPECT_TRUE(Launch().canPlay()) << "a window allows play with no lives";
}

// A stored state whose pending life is already due, and what must be left of it after loading.
struct CatchUp {
    int lives;
    // Extra slots; the maximum is 5 plus this.
    int extra;
    double overdue;  // seconds since the pending moment
    int livesAfter;
    double leftAfter;  // to the next life; 0 when full
};

// The lives granted are one for the pending moment plus one for each whole 1800 s since, cut at
// the maximum; the time left is 1800 minus the remainder. For 2000 s that is 1 + 1 = 2 lives and
// 1800 - 200 = 1600 s. For 1799.75 s it is one life, and the whole 1799 s leave 1 s.
TEST_F(LivesManagerTest, FirstCheckGrantsOneLifePerHalfHourOverdueAndCountsTheServedPart) {
    const CatchUp cases[] = {
        {2, 0, 4000, 5, 0},     // 3 lives fall due: full, timer cleared
        {1, 0, 2000, 3, 1600},  // 200 s of the next half hour served
        {1, 0, 3600, 4, 1800},  // an exact multiple leaves a full half hour
        {4, 0, 0, 5, 0},        // due this very second
        {0, 0, 1799.75, 1, 1},  // fractions are cut off before the rest is taken
        {1, 2, 4000, 4, 1400},  // a maximum of 7
    };
    for (const CatchUp& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.overdue << " s overdue");
        Seed(c.lives, Moment(-c.overdue), "0", c.extra);
        auto& lives = Started();
        EXPECT_EQ(LivesText(), std::to_string(c.livesAfter)) << "granted as the store loads";
        // A second frame at the same time must not grant the lives again, and with full lives it
        // must leave no repeated check behind.
        Still(1);
        EXPECT_EQ(store->GetInt("lm_current_lives"), c.livesAfter);
        EXPECT_EQ(LivesText(), std::to_string(c.livesAfter));
        if (c.leftAfter == 0) {
            EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
            EXPECT_EQ(TimerText(), "Full");
            EXPECT_EQ(engine->Invokes().PendingCount(), 0u) << "the repetition stopped";
        } else {
            EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), c.leftAfter);
        }
    }
}

TEST_F(LivesManagerTest, StoredZeroMomentBelowTheMaximumReadsAsLongOverdue) {
    // Lives below the maximum imply a pending life, so "0" cannot mean that nothing is due; it
    // fills the lives instead of leaving the player without a countdown.
    Seed(2, "0");
    Started();
    EXPECT_EQ(LivesText(), "5") << "granted as the store loads";
    EXPECT_EQ(TimerText(), "Full");
    Still(1);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(TimerText(), "Full");
}

TEST_F(LivesManagerTest, RepetitionsStartedTwiceStopTogetherOnceFull) {
    auto& lives = Started();
    // Each loss from full starts a repeated check. The refill does not have to stop it at once: a
    // check that finds the lives full ends its own repetition, so both are gone after one frame.
    lives.looseOneLife();
    lives.refillOneLife();
    lives.looseOneLife();  // from full again, within the same second: a second repetition
    lives.refillOneLife();
    Still(1);
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
    EXPECT_EQ(engine->Invokes().PendingCount(), 0u);
    EXPECT_EQ(TimerText(), "Full");
}

TEST_F(LivesManagerTest, UnlimitedWindowFillsTheLivesShowsInfinityAndEndsOnTime) {
    Seed(2, Moment(900));
    auto& lives = Started();
    ASSERT_TRUE(lives.canGetUnlimitedLives());
    // Opening a window first fills the lives, which also ends the pending life at 900 s, and then
    // stores T0 + 7200 as its end.
    lives.getUnlimitedLives();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5) << "filled first";
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "1800007200");
    EXPECT_TRUE(lives.canPlay());
    EXPECT_FALSE(lives.canLooseLife());
    EXPECT_FALSE(lives.canRefillLives());
    EXPECT_FALSE(lives.canGetUnlimitedLives());
    Still(1);
    EXPECT_EQ(LivesText(), "∞");
    EXPECT_EQ(TimerText(), "2 hrs");

    clock.Advance(10);
    // Ten seconds in, a reopened window would end at 1800007210; the unchanged text shows that the
    // call was refused by the method itself, not just by canGetUnlimitedLives.
    lives.getUnlimitedLives();
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "1800007200") << "an open window is not reopened";

    // 10 + 7190 makes exactly 7200 s, and the window is closed at its end, not a check later. With
    // full lives and no window, nothing needs repeating.
    clock.Advance(7190);
    Still(ONE_SECOND);
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "0");
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(TimerText(), "Full");
    EXPECT_TRUE(lives.canGetUnlimitedLives());
    EXPECT_EQ(engine->Invokes().PendingCount(), 0u);
}

TEST_F(LivesManagerTest, AWindowStoredByAnEarlierRunIsCountedDown) {
    // No call opens the window in this run, so loading alone has to find the stored end and start
    // the repeated check that later closes it.
    Seed(5, "0", Moment(3000));
    Started();
    EXPECT_EQ(LivesText(), "∞");
    EXPECT_EQ(TimerText(), "50:00");
    clock.Advance(3000);
    Still(ONE_SECOND);
    EXPECT_EQ(LivesText(), "5");
}

TEST_F(LivesManagerTest, ExtraSlotsRaiseTheMaximumAndFillUpToTwoSlots) {
    Seed(3, Moment(600));
    auto& lives = Started();
    // Each slot raises the maximum by one and fills the lives up to it: 3 goes to 6, then to 7.
    // The text is already right without a frame in between.
    lives.getExtraLifeSlot();
    EXPECT_EQ(LivesText(), "6");
    lives.getExtraLifeSlot();
    EXPECT_EQ(LivesText(), "7");
    EXPECT_EQ(TimerText(), "Full");
    EXPECT_FALSE(lives.canGetExtraLifeSlot());
    lives.getExtraLifeSlot();
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 2) << "a third slot is refused even without asking";
    EXPECT_EQ(store->GetInt("lm_current_lives"), 7);

    // Filling the lives ended the seeded life at 600 s, so this loss counts as one from full and
    // gets the whole half hour.
    lives.looseOneLife();
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1800) << "7 is now full, so losing one starts the countdown";
}

TEST_F(LivesManagerTest, FullRefillTimeAddsAHalfHourPerFurtherMissingLife) {
    // Two lives are missing: 100 s for the pending one plus 1800 s for the other make 1900. With
    // one missing only the 100 s count, and with none missing the result is 0.
    Seed(3, Moment(100));
    EXPECT_DOUBLE_EQ(Launch().getFullRefillSecondsLeft(), 1900);
    Seed(4, Moment(100));
    EXPECT_DOUBLE_EQ(Launch().getFullRefillSecondsLeft(), 100);
    Seed(5);
    EXPECT_DOUBLE_EQ(Launch().getFullRefillSecondsLeft(), 0);
}

TEST_F(LivesManagerTest, RefillsStopAtTheMaximumAndRestartTheNextLife) {
    Seed(1, Moment(300));
    auto& lives = Started();
    // Zero and negative amounts are ignored, so a refill cannot take lives away.
    lives.refillXLives(0);
    lives.refillXLives(-3);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 1);
    // The pending life had 300 s left. A refill that stays below the maximum throws that progress
    // away and starts again at 1800 s.
    lives.refillXLives(2);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 3);
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1800) << "a refill below the maximum restarts the half hour";
    // 3 + INT_MAX does not fit in an int, so the amount has to be bounded by the missing lives
    // before anything is added.
    lives.refillXLives(INT_MAX);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5);
    lives.refillOneLife();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5);
}

TEST_F(LivesManagerTest, ResetErasesEveryKeyAndStartsTheLivesAnew) {
    Seed(1, Moment(300), "0", 2);
    // These two keys belong to other parts of the game; they are here because reset() empties the
    // whole settings store, not just the lives keys.
    store->SetInt("coinValue", 120);
    store->SetString("LevelOld", "Level 4");
    auto& lives = Started();
    // Cleared so that the first-run line found below can only come from the reset.
    engine->GetLog().Clear();
    lives.reset();
    EXPECT_FALSE(store->HasKey("coinValue"));
    EXPECT_FALSE(store->HasKey("LevelOld"));
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5);
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 0);
    EXPECT_EQ(store->GetInt("lm_first_time"), 1);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(TimerText(), "Full");
    EXPECT_TRUE(engine->GetLog().Contains("First Time Init"));
    // The repeated check for the seeded pending life may still be scheduled when reset() returns;
    // it ends itself in the next frame, on finding the lives full.
    Still(1);
    EXPECT_EQ(engine->Invokes().PendingCount(), 0u) << "the old countdown ended with the reset";
}

TEST_F(LivesManagerTest, QuestionsBeforeTheSceneStartReadTheStoredState) {
    Seed(0, Moment(600));
    EXPECT_FALSE(Launch().canPlay());
    Seed(3, Moment(600));
    EXPECT_TRUE(Launch().canPlay());

    // A scene without a store: the accessor makes a bare one, which works like any other.
    assets.Write("scenes/Second.json", R"({"objects":[]})");
    // A new engine on the same settings, so the three lives seeded above carry over and the loss
    // leaves two.
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("Second"));
    auto& bare = *LivesManager::Instance();
    bare.looseOneLife();
    EXPECT_EQ(store->GetInt("lm_current_lives"), 2);
    // There are no text objects in this scene, so the check has to keep counting without anything
    // to write to.
    Still(ONE_SECOND);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 2) << "its checks run on without texts";
}

TEST_F(LivesManagerTest, ALifeMomentThatIsNotANumberRestartsTheHalfHourAndGrantsNothing) {
    // Some of these would pass a lenient number parser: "nan", "inf", a leading plus, or a
    // trailing space. They are refused as well, because a moment that is not a finite number would
    // upset every comparison with the clock.
    for (const char* bad : {"", "pronto", "1,5,0", "nan", "inf", "+1800001800", "1800001800 "}) {
        SCOPED_TRACE(bad);
        Seed(3, bad);
        // The clock never moves in this loop, so every text ends in the same new moment, T0 +
        // 1800. Restarting costs the player at most one half hour and gives nothing away.
        auto& lives = Started();
        EXPECT_EQ(Warnings("\"lm_reset_timestamp\""), 1);
        EXPECT_EQ(store->GetString("lm_reset_timestamp"), "1800001800") << "now plus half an hour, kept at once";
        Still(ONE_SECOND);
        EXPECT_EQ(LivesText(), "3");
        EXPECT_EQ(TimerText(), "30:00");
        EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1800);
    }

    // A window falls back the other way: it is closed and "0" is stored, since keeping it open
    // would grant unlimited play for an unreadable text.
    Seed(5, "0", "mañana");
    auto& lives = Started();
    EXPECT_EQ(Warnings("\"lm_unlimited_timestamp\""), 1);
    EXPECT_TRUE(lives.canGetUnlimitedLives()) << "a window end that cannot be read closes the window";
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "0");

    // The integer equals T0 + 1800 and would be a valid moment as text, but moments are stored as
    // strings, so the kind alone makes it damaged. It has to be written after Seed, which would
    // put a string there again.
    Seed(4);
    store->SetInt("lm_reset_timestamp", 1800001800);  // a number, but of the wrong kind
    Started();
    EXPECT_EQ(Warnings("\"lm_reset_timestamp\""), 1);
    EXPECT_EQ(LivesText(), "4");
}

TEST_F(LivesManagerTest, FarOffMomentsNeitherOverflowNorGrantTooMuch) {
    // The moment is about 1e308 s overdue. Divided by 1800 that is still far beyond any integer,
    // so the number of lives due has to be limited before it is turned into a count.
    Seed(1, "-1E+308");
    Started();
    Still(1);
    EXPECT_EQ(LivesText(), "5");
    EXPECT_EQ(Warnings("lm_"), 0) << "a number, only a very old one";
}

// Stored moments at or beyond the furthest point their period allows, with the state expected
// after two seconds of checks.
struct FarMoment {
    const char* what;
    int lives;
    std::string regeneration;
    std::string unlimited;
    const char* broughtInKey;  // nullptr when both moments stand
    const char* livesText;
    const char* timerText;
    double refillLeft;  // after the scene start
};

// The limit itself is allowed: a life exactly 1800 s ahead stands without a warning, while one at
// 1801 s is rewritten to 1800 s. The same holds for a window at 7200 and 7201 s.
TEST_F(LivesManagerTest, AMomentBeyondItsPeriodIsBroughtInWithOneWarningAndNeverGrantsALife) {
    const double REFILL = LMConfig::REFILL_LIFE_SECONDS;
    const double WINDOW = LMConfig::UNLIMITED_LIVES_SECONDS;
    const FarMoment cases[] = {
        {"a life a half hour ahead", 3, Moment(REFILL), "0", nullptr, "3", "30:00", REFILL},
        {"a life a second further", 3, Moment(REFILL + 1), "0", "\"lm_reset_timestamp\"", "3", "30:00", REFILL},
        {"a life at 1e308", 3, "1e308", "0", "\"lm_reset_timestamp\"", "3", "30:00", REFILL},
        {"a life at 1E+300", 4, "1E+300", "0", "\"lm_reset_timestamp\"", "4", "30:00", REFILL},
        {"a window its length ahead", 5, "0", Moment(WINDOW), nullptr, "∞", "2 hrs", 0},
        {"a window a second further", 5, "0", Moment(WINDOW + 1), "\"lm_unlimited_timestamp\"", "∞", "2 hrs", 0},
        {"a window at 1e308", 2, Moment(600), "1e308", "\"lm_unlimited_timestamp\"", "∞", "2 hrs", 600},
    };
    for (const FarMoment& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(c.lives, c.regeneration, c.unlimited);
        auto& lives = Started();
        // Further checks read the moments again. They stay silent only because the first reading
        // stored the moment it brought in.
        Still(2 * ONE_SECOND);
        EXPECT_EQ(Warnings("\"lm_"), c.broughtInKey ? 1 : 0) << "one warning, however often it is read";
        if (c.broughtInKey) {
            EXPECT_EQ(Warnings(c.broughtInKey), 1);
        }
        EXPECT_EQ(LivesText(), c.livesText);
        EXPECT_EQ(TimerText(), c.timerText);
        EXPECT_EQ(store->GetInt("lm_current_lives"), c.lives) << "no life for a far moment";
        // The rows with five lives have nothing pending and carry 0. The last row expects 600:
        // bringing in the window must leave the sound life moment beside it alone.
        if (c.refillLeft > 0) {
            EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), c.refillLeft);
        }
        EXPECT_EQ(lives.canGetUnlimitedLives(), std::string(c.livesText) != "∞");
    }
}

// One way for the first-run mark to be lost or damaged.
struct FirstRunMark {
    const char* what;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*mark)(engine::SettingsStore&);
};

// The mark alone does not decide a first run. When other lives keys exist, it is rewritten as the
// integer 1 with a warning and the stored lives and slots are kept; initialising again would wipe
// bought slots.
TEST_F(LivesManagerTest, ADamagedOrMissingFirstRunMarkBesideOtherLivesKeysKeepsTheStoredLives) {
    const FirstRunMark marks[] = {
        {"missing", [](engine::SettingsStore& s) { s.DeleteKey("lm_first_time"); }},
        {"zero", [](engine::SettingsStore& s) { s.SetInt("lm_first_time", 0); }},
        {"another number", [](engine::SettingsStore& s) { s.SetInt("lm_first_time", 7); }},
        {"a text", [](engine::SettingsStore& s) { s.SetString("lm_first_time", "1"); }},
        {"a float", [](engine::SettingsStore& s) { s.SetFloat("lm_first_time", 1.0f); }},
    };
    for (const FirstRunMark& m : marks) {
        SCOPED_TRACE(m.what);
        Seed(3, Moment(600), "0", 2);
        // Applied after Seed, which writes a good mark and would undo the damage.
        m.mark(*store);
        Started();
        EXPECT_FALSE(engine->GetLog().Contains("First Time Init"));
        EXPECT_EQ(Warnings("\"lm_first_time\""), 1);
        EXPECT_EQ(store->GetInt("lm_extra_slots"), 2) << "the bought slots are kept";
        EXPECT_EQ(store->GetInt("lm_current_lives"), 3);
        EXPECT_EQ(LivesText(), "3");
        EXPECT_EQ(store->KindOf("lm_first_time"), engine::SettingsStore::Kind::Int);
        EXPECT_EQ(store->GetInt("lm_first_time"), 1) << "mended";
    }

    // One lives key is enough to tell a player who has played before.
    store->DeleteAll();
    // The other lives keys, the mark included, are all missing here, so the slot count has to be
    // recognised without their help.
    store->SetInt("lm_extra_slots", 1);
    Started();
    EXPECT_FALSE(engine->GetLog().Contains("First Time Init"));
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 1);

    // Other subsystems' keys do not: this is a first run.
    store->DeleteAll();
    store->SetInt("coinValue", 40);
    // The damaged mark does not count as a trace of earlier play, so the case ends in an ordinary
    // first run, and without a warning.
    store->SetString("lm_first_time", "x");
    Started();
    EXPECT_TRUE(engine->GetLog().Contains("First Time Init"));
    EXPECT_EQ(Warnings("\"lm_"), 0);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 5);
}

TEST_F(LivesManagerTest, LivesThatFellDueWhileClosedCountFromTheFirstQuestion) {
    // One life fell due 10 s ago. The first question has to grant it before it answers, or a tap
    // in the first frame would be refused; the next life is then 1800 - 10 = 1790 s away.
    Seed(0, Moment(-10));
    auto& lives = Launch();  // no frame yet: a tap in the first frame is taken before any scene start
    EXPECT_TRUE(lives.canPlay());
    EXPECT_TRUE(lives.canLooseLife());
    EXPECT_EQ(store->GetInt("lm_current_lives"), 1);
    EXPECT_DOUBLE_EQ(lives.getRefillSecondsLeft(), 1790);
    // The scene start and the repeated check now go over the same moment; it was moved on when the
    // life was granted, so they find nothing due.
    Still(ONE_SECOND);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 1) << "the checks grant nothing twice";
    EXPECT_EQ(LivesText(), "1");
    EXPECT_EQ(TimerText(), "29:50");

    Seed(0, "0");
    EXPECT_TRUE(Launch().canPlay()) << "a moment of \"0\" is long overdue";
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0") << "full again, nothing pending";
}

TEST_F(LivesManagerTest, AStoredTextInAWarningIsCutAndEscaped) {
    // The text has 11 bytes before the nines, among them a line break and an escape character,
    // which gives the 10000011 bytes expected below.
    Seed(3, "pronto\n\x1b[2J" + std::string(10'000'000, '9'));
    Started();
    ASSERT_EQ(Warnings("\"lm_reset_timestamp\""), 1);
    std::string warning;
    for (const auto& e : engine->GetLog().Entries()) {
        if (e.text.find("\"lm_reset_timestamp\"") != std::string::npos) warning = e.text;
    }
    // The stored text can be of any length, so the warning has to quote only its beginning.
    EXPECT_LT(warning.size(), 200u) << warning.substr(0, 300);
    EXPECT_EQ(warning.find('\n'), std::string::npos);
    EXPECT_EQ(warning.find('\x1b'), std::string::npos);
    // In a raw string the backslashes stand for themselves, so this looks for the control
    // characters spelled out as visible escapes and not for the characters.
    EXPECT_NE(warning.find(R"("pronto\n\x1B[2J999)"), std::string::npos) << warning;
    EXPECT_NE(warning.find("(10000011 bytes)"), std::string::npos) << warning;
}

// Stored lives and slots, and the values they must be read and stored back as.
struct DamagedCount {
    int lives;
    int extra;
    int livesRead;
    int extraRead;
};

// The slots are brought into 0 to 2 first, because they set the limit for the lives, 0 to 5 plus
// slots. With 7 lives and 9 slots the slots become 2 and the 7 lives stand; with 6 lives and -1
// slots the slots become 0 and the lives 5.
TEST_F(LivesManagerTest, DamagedCountsAreBroughtIntoRangeAndRewritten) {
    const DamagedCount cases[] = {
        {99, 0, 5, 0}, {-3, 0, 0, 0}, {7, 9, 7, 2}, {6, -1, 5, 0}, {INT_MIN, INT_MAX, 0, 2},
    };
    for (const DamagedCount& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.extra << " slots");
        Seed(c.lives, Moment(1000), "0", c.extra);
        auto& lives = Started();
        // Not an exact count, since some rows damage one key and others both.
        EXPECT_GE(Warnings("\"lm_"), 1);
        EXPECT_EQ(LivesText(), std::to_string(c.livesRead));
        EXPECT_EQ(store->GetInt("lm_current_lives"), c.livesRead);
        EXPECT_EQ(store->GetInt("lm_extra_slots"), c.extraRead);
        EXPECT_EQ(lives.canRefillLives(), c.livesRead < 5 + c.extraRead);
        EXPECT_EQ(lives.canGetExtraLifeSlot(), c.extraRead < 2);
        // The maximum used here must come from the mended slots: 5 + 2 = 7 in the row with
        // INT_MAX.
        lives.refillAllLives();
        EXPECT_EQ(store->GetInt("lm_current_lives"), 5 + c.extraRead);
    }

    Seed(4, Moment(600));
    // The text "4" is not converted; a count of the wrong kind reads as 0. The seeded moment is
    // 600 s ahead, so no life is granted on top of that.
    store->SetString("lm_current_lives", "4");
    Started();
    EXPECT_EQ(Warnings("\"lm_current_lives\" holds no integer"), 1);
    EXPECT_EQ(store->GetInt("lm_current_lives"), 0) << "stored back as an integer";
}

TEST_F(LivesManagerTest, ActionsAreReachableFromSceneData) {
    auto& lives = Started();
    std::string error;
    const auto& registry = engine->Registry();
    // Scenes refer to actions by these names, so renaming one breaks the scene data even though
    // the code still compiles. Two losses and a refill of one take the lives from 5 to 4.
    EXPECT_TRUE(registry.Invoke(lives, "looseOneLife", nullptr, error)) << error;
    EXPECT_TRUE(registry.Invoke(lives, "looseOneLife", nullptr, error)) << error;
    EXPECT_TRUE(registry.Invoke(lives, "refillXLives", 1, error)) << error;
    EXPECT_EQ(store->GetInt("lm_current_lives"), 4);
    // An argument of the wrong type makes the call return false instead of being converted.
    EXPECT_FALSE(registry.Invoke(lives, "refillXLives", "two", error));
    // These are only looked up, not invoked, so the check changes no state.
    for (const char* action : {"refillOneLife", "refillAllLives", "getUnlimitedLives", "getExtraLifeSlot", "reset"}) {
        EXPECT_NE(registry.Get("LivesManager").FindAction(action), nullptr) << action;
    }
    EXPECT_TRUE(registry.Get("LivesManager").fields.empty());
}
