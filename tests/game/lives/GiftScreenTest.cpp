/*
 * Plays the gift screen inside a running scene: the tests tap its buttons, let frames pass, then
 * read back what is shown and what reached the settings store. StartScreen names the controller
 * whose gift is used and sets the interval in hours, minutes and seconds, and CollectAndClose
 * takes one gift through to its end. The stored count and moment of the last collection decide
 * what the screen offers next. Time matters throughout, because a collection is refused unless the
 * clock is later than the previous one.
 */
#include <set>

#include "game/lives/GiftScreen.h"
#include "game/lives/LifeManager.h"
#include "tests/game/lives/GiftFixture.h"

using orbita::GiftScreen;
using orbita::GiftTimer;

class GiftScreenTest : public GiftFixture {};

TEST(GiftCountdownText, PadsEachPartAndPutsDaysInFront) {
    using std::chrono::seconds;
    // Parts are cut off, not rounded: one tick short of 24 hours still reads 23:59:59. The day and
    // its dot appear from 24 hours up, so 25 hours less half a second gives 1.00:59:59.
    const std::pair<GiftTimer::TimeSpan, const char*> cases[] = {
        {seconds(24 * 3600) - GiftTimer::TimeSpan(1), "23:59:59"},
        {seconds(25 * 3600) - std::chrono::milliseconds(500), "1.00:59:59"},
        {seconds(9 * 3600 + 5 * 60 + 3), "09:05:03"},
        {seconds(2 * 3600 + 5 * 60 + 9), "02:05:09"},
        {seconds(27 * 3600), "1.03:00:00"},
        {seconds(12 * 86400 + 59), "12.00:00:59"},
        {std::chrono::milliseconds(999), "00:00:00"},
    };
    for (const auto& [left, text] : cases) EXPECT_EQ(GiftScreen::CountdownText(left), text);
}

TEST_F(GiftScreenTest, FirstRunOffersTheCollectButtonAtOnce) {
    StartScreen("UIController", 4);
    EXPECT_TRUE(Shows("Collect"));
    EXPECT_FALSE(Shows("Countdown"));
    EXPECT_EQ(Shown("PickUps"), "0");
}

TEST_F(GiftScreenTest, CountdownAfterACollectionCountsDownEachSecond) {
    // The expected text lacks its last digit because the clock runs on between the collection and
    // the reading; after 24 hours anything from 23:59:50 to 23:59:59 passes.
    for (const auto& [hours, first] : {std::pair{24, "23:59:5"}, std::pair{25, "1.00:59:5"}}) {
        SCOPED_TRACE(hours);
        // An empty store makes the second pass a first run as well, so its gift is due at once.
        store->DeleteAll();
        StartScreen("UIController", hours);
        CollectAndClose();
        Frames(1);
        EXPECT_TRUE(Shows("Countdown"));
        EXPECT_FALSE(Shows("Collect"));
        const std::string now = Countdown();
        EXPECT_EQ(now.substr(0, now.size() - 1), first) << now;
        Frames(60);
        EXPECT_NE(Countdown(), now) << "rebuilt a second later";
    }
}

TEST_F(GiftScreenTest, CountdownReachingZeroBringsBackTheCollectButtonWithinASecond) {
    StartScreen("LifeController", 0, 0, 10);
    CollectAndClose();
    Frames(1);
    ASSERT_TRUE(Shows("Countdown"));
    // Seven seconds are enough for a ten-second interval because the wait counts from the
    // collection, and the clock already ran while the prize was shown.
    Frames(7 * 60);
    EXPECT_TRUE(Shows("Collect"));
    EXPECT_FALSE(Shows("Countdown"));
}

TEST_F(GiftScreenTest, EveryPrizeIsTensFromThirtyToAHundredAddedToThePickUps) {
    StartScreen("UIController", 0);
    std::set<int> seen;
    int total = 0;
    for (int i = 0; i < 40; ++i) {
        CollectAndClose();
        const std::string shown = Screen().newGemsText->GetText();
        ASSERT_EQ(shown[0], '+');
        const int amount = std::stoi(shown.substr(1));
        EXPECT_EQ(amount % 10, 0) << amount;
        EXPECT_GE(amount, 30);
        EXPECT_LE(amount, 100);
        total += amount;
        EXPECT_EQ(store->GetInt("NumberOfPickUps"), total);
        seen.insert(amount);
        // Moves the clock past the moment just stored; without that the next collection would be
        // refused.
        Frames(2);
    }
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 40);
    // Tens from 30 to 100 allow eight amounts, so five different ones in 40 draws leaves room for
    // chance.
    EXPECT_GE(seen.size(), 5u) << "drawn, not fixed";
    Screen().updateNumberOfGoldCubesUIText();
    EXPECT_EQ(Shown("PickUps"), std::to_string(total));
}

TEST_F(GiftScreenTest, PrizeSequenceShowsThePresentThenTheBurstAndThePanel) {
    StartScreen("UIController", 4);
    Tap("Collect");
    EXPECT_FALSE(Shows("Collect"));
    EXPECT_FALSE(Shows("Countdown"));
    EXPECT_EQ(Countdown(), "");
    Frames(1);
    ASSERT_TRUE(Shows("Present"));
    EXPECT_EQ(engine->Find("Present")->GetTransform().Position().z, 15);
    Frames(2 * 60);
    EXPECT_FALSE(Shows("Present"));
    EXPECT_TRUE(Shows("Burst"));
    EXPECT_TRUE(Shows("Prize"));
    EXPECT_EQ(Shown("TEXT_CURRENT_LIVES"), "∞") << "the main gift's further prize";
    EXPECT_EQ(Shown("TEXT_DEBUG"), "Debug: Unlimited lives have been activated!");
    Frames(61);
    EXPECT_FALSE(Shows("Burst"));
    Screen().onPrizeDoneButtonClicked();
    EXPECT_FALSE(Shows("Prize"));
    EXPECT_TRUE(Shows("Countdown"));
}

TEST_F(GiftScreenTest, MainGiftDuringAnUnlimitedWindowDoesNotExtendIt) {
    StartScreen("UIController", 0);
    orbita::LifeManager::Instance()->getUnlimitedLives();
    const std::string window = store->GetString("lm_unlimited_timestamp");
    // A second passes first, so that a window opened anew would store a different moment.
    Frames(60);
    CollectAndClose();
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), window);
    EXPECT_EQ(Shown("TEXT_DEBUG"), "Debug: You already have unlimited lives!");
}

TEST_F(GiftScreenTest, LifeGiftAddsOneHeartAndItsOwnPickUps) {
    StartScreen("LifeController", 0, 30);
    const int hearts = store->GetInt("Life");
    CollectAndClose();
    EXPECT_EQ(store->GetInt("Life"), hearts + 1);
    EXPECT_EQ(Shown("Hearts"), std::to_string(hearts + 1));
    EXPECT_GE(store->GetInt("NumberOfPickUpsLife"), 30);
    EXPECT_FALSE(store->HasKey("NumberOfPickUps"));
    EXPECT_EQ(Screen().newGemsText->GetText(), "") << "the life gift does not show the amount";
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "0");
}

TEST_F(GiftScreenTest, ClockBehindTheLastCollectionShowsTheDateMessageForTenSeconds) {
    StartScreen("UIController", 0);
    CollectAndClose();
    Frames(2);
    ASSERT_TRUE(Shows("Collect"));
    // The gift has no interval, so the clock standing before the stored moment is what gets the
    // tap refused.
    clock.Advance(-HOUR);
    const int picked = store->GetInt("FreeGiftsPicked");
    Tap("Collect");
    EXPECT_FALSE(Shows("Collect"));
    EXPECT_TRUE(Shows("Countdown"));
    EXPECT_EQ(Countdown(), "Adjust the date and the time to the actual date and time.");
    EXPECT_EQ(CountdownLabel().fontSize, 12) << "the message's own size";
    // The two frame counts bracket the ten seconds: after 598 frames the message still stands,
    // after 601 it is gone.
    Frames(10 * 60 - 2);
    EXPECT_TRUE(Shows("Countdown"));
    Frames(3);
    EXPECT_TRUE(Shows("Collect"));
    EXPECT_FALSE(Shows("Countdown"));
    EXPECT_EQ(Countdown(), "");
    EXPECT_EQ(CountdownLabel().fontSize, 24) << "the countdown's size is back";
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), picked);
    Frames(5 * 60);
    EXPECT_TRUE(Shows("Collect")) << "the per-second update stays stopped";
}

TEST_F(GiftScreenTest, TapBeforeTheGiftIsDueGoesBackToTheCountdown) {
    StartScreen("UIController", 2);
    CollectAndClose();
    Frames(60);
    // The handler is called directly because the button is hidden while the countdown shows.
    Screen().onFreeGiftButtonClicked();
    EXPECT_EQ(store->GetInt("FreeGiftsPicked"), 1) << "no gift before its interval";
    EXPECT_TRUE(Shows("Countdown"));
    Frames(61);
    EXPECT_EQ(Countdown().substr(0, 5), "01:59");
}
