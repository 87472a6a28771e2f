// The shop: prices and conditions of every exchange, the panels, free coins and erasing.

#include <algorithm>
#include <climits>

#include "engine/ui/RectTransform.h"
#include "game/boosters/ES.h"
#include "game/boosters/ShopWindow.h"
#include "game/level/GameManager.h"
#include "game/level/RectXformMover.h"
#include "game/lives/LivesManager.h"
#include "tests/game/level/LevelFixture.h"

using namespace orbita;

namespace {

// Runs the shop inside a launched scene written as JSON. Most tests seed the settings store,
// launch, call the shop's methods directly and then read back the store, the shown coin text and
// the panels' active flags. The store is the state shared between test and game, so seeding comes
// before the launch wherever the starting state matters. ExitConfirmationTest builds on the same
// helpers but launches a whole level, because there the answer depends on the game's phase and on
// a message window that takes time to slide.
std::string Panel(const std::string& name) {
    // The panel starts inactive, so a later PanelShown of true can only come from a call made
    // after the launch.
    return R"({"name":")" + name + R"(","active":false,"components":[{"type":"RectTransform"}]})";
}

const std::string SHOP = R"({"name":"LivesManager","components":[{"type":"LivesManager"}]},
    {"name":"ShopWindow","components":[{"type":"ShopWindow","shopWindows":"Boosters","shopWindowsCoin":"Coins",
      "Settings":"Settings","shopWindowsLive":"Lives","DeleteAll":"Confirm","coinText":"CoinText",
      "shopWindowsSpawn":"Spawn","shopWindowsRay":"Ray","showWindowsEnergy":"Energy",
      "showWindowsTutorial":"Tutorial","showWindowsSuccess":"Success","refusalText":"Note"}]},)" +
                         TextObject("CoinText") + "," + TextObject("Note") + "," + Panel("Boosters") + "," +
                         Panel("Coins") + "," + Panel("Settings") + "," + Panel("Lives") + "," + Panel("Confirm") +
                         "," + Panel("Spawn") + "," + Panel("Ray") + "," + Panel("Energy") + "," + Panel("Tutorial") +
                         "," + Panel("Success");

}  // namespace

class ShopWindowTest : public LevelFixture {
protected:
    // A player who has played before, with `lives` of 5 + `extra`, and `coins`.
    void Seed(int coins, int lives, int extra = 0, const std::string& unlimited = "0") {
        // Every key here is written on each call, defaults included, so a row of a table test
        // never inherits coins, lives or slots from the row before.
        store->SetInt("coinValue", coins);
        store->SetInt("lm_first_time", 1);
        store->SetInt("lm_current_lives", lives);
        store->SetInt("lm_extra_slots", extra);
        // The next life is still on its way, so the lives read are the lives stored.
        store->SetString("lm_reset_timestamp", clock.FormatDecimal(clock.UtcSecondsSince1970() + 1800));
        // The end of the unlimited window in seconds since 1970, as text. "0" lies long past and
        // means no window; a test that wants one open passes a time ahead of the clock.
        store->SetString("lm_unlimited_timestamp", unlimited);
    }
    // Launches the scene anew and runs one frame before handing out the shop. Table tests call it
    // once per row, after Seed, and take a new reference each time.
    ShopWindow& Open() {
        Launch(SHOP);
        Frames(1);
        return *ShopWindow::Instance();
    }
    // Reads the object's own flag, not its parents'. A name that is not in the scene also gives
    // false, so expecting false proves something only for a name the scene really holds.
    bool PanelShown(const std::string& name) const {
        for (const auto& o : engine->ActiveScene().Objects()) {
            if (o->Name() == name) return o->ActiveSelf();
        }
        return false;
    }
    // Reads the store rather than the shop, so an exchange passes only once its result has been
    // written there.
    int Coins() const { return store->GetInt("coinValue"); }
    int Lives() const { return store->GetInt("lm_current_lives"); }
};

// Nothing is bought here: the text has to be filled from the stored coins during the launch and
// its one frame.
TEST_F(ShopWindowTest, TheShopShowsTheCoinsWhenItOpens) {
    Seed(321, 5);
    Open();
    EXPECT_EQ(Shown("CoinText"), "321");
}

TEST_F(ShopWindowTest, TheFifthLifeCostsExactly150AndClosesTheLivesPanel) {
    Seed(150, 4);
    ShopWindow& shop = Open();
    // Opened first because the panel starts hidden; otherwise the last check would hold without
    // the purchase closing anything.
    shop.ShowWindowsLive(true);
    shop.FillOneLive();
    EXPECT_EQ(Lives(), 5);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Shown("CoinText"), "0");
    EXPECT_FALSE(PanelShown("Lives"));
}

// Each row breaks a single condition. The rows with 1000 coins can pay but have full lives, a
// running window or both extra slots; the last four have room for the purchase but are one coin
// short, such as 149 for a price of 150.
TEST_F(ShopWindowTest, LivesExchangesTheStoreWouldRefuseTakeNoCoins) {
    struct Case {
        const char* what;
        // A pointer to member, so one loop can run all four exchanges with the same checks.
        void (ShopWindow::*buy)();
        int coins;
        int lives;
        int extra;
        bool unlimited;
    } cases[] = {
        {"one life with full lives", &ShopWindow::FillOneLive, 1000, 5, 0, false},
        {"a refill with full lives", &ShopWindow::FillAllLive, 1000, 5, 0, false},
        {"one life during an unlimited window", &ShopWindow::FillOneLive, 1000, 2, 0, true},
        {"a refill during an unlimited window", &ShopWindow::FillAllLive, 1000, 2, 0, true},
        {"an unlimited window during one", &ShopWindow::InfinityLive, 1000, 2, 0, true},
        {"a third extra slot", &ShopWindow::ExtraLive, 1000, 2, 2, false},
        {"one life for 149 coins", &ShopWindow::FillOneLive, 149, 2, 0, false},
        {"a refill for 549 coins", &ShopWindow::FillAllLive, 549, 2, 0, false},
        {"an unlimited window for 249 coins", &ShopWindow::InfinityLive, 249, 2, 0, false},
        {"an extra slot for 449 coins", &ShopWindow::ExtraLive, 449, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window ends an hour ahead of the test's own clock, so it is open whatever time that
        // clock shows.
        Seed(c.coins, c.lives, c.extra, c.unlimited ? clock.FormatDecimal(clock.UtcSecondsSince1970() + 3600) : "0");
        ShopWindow& shop = Open();
        // A successful exchange may close this panel, as buying the fifth life does, so finding it
        // still open afterwards tells a refusal from a purchase.
        shop.ShowWindowsLive(true);
        (shop.*c.buy)();
        EXPECT_EQ(Coins(), c.coins);
        EXPECT_EQ(Lives(), c.lives);
        EXPECT_EQ(store->GetInt("lm_extra_slots"), c.extra);
        EXPECT_TRUE(PanelShown("Lives")) << "a refused exchange changes nothing";
    }
}

TEST_F(ShopWindowTest, LivesExchangesGiveWhatTheyCost) {
    struct Case {
        const char* what;
        void (ShopWindow::*buy)();
        // Written as the starting coins minus the price, so the price stays readable in each row:
        // 1000 - 550 leaves 450.
        int coinsLeft;
        int lives;
        int extra;
    } cases[] = {
        {"a refill", &ShopWindow::FillAllLive, 1000 - 550, 5, 0},
        {"an unlimited window refills too", &ShopWindow::InfinityLive, 1000 - 250, 5, 0},
        {"an extra slot and a full refill", &ShopWindow::ExtraLive, 1000 - 450, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two lives of five, so the refill shows in every row. The extra slot raises the limit to
        // 6 and fills up to it, going from 2 to 6 rather than to 3.
        Seed(1000, 2);
        ShopWindow& shop = Open();
        (shop.*c.buy)();
        EXPECT_EQ(Coins(), c.coinsLeft);
        EXPECT_EQ(Lives(), c.lives);
        EXPECT_EQ(store->GetInt("lm_extra_slots"), c.extra);
    }
}

// Starts with full lives: unlike a refill, an extra slot can still be bought then. Lives go 5, 6,
// 7 and coins 2000, 1550, 1100.
TEST_F(ShopWindowTest, ExtraLiveWorksTwiceThenIsRefused) {
    Seed(2000, 5);
    ShopWindow& shop = Open();
    shop.ExtraLive();
    shop.ExtraLive();
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 2);
    EXPECT_EQ(Lives(), 7);
    EXPECT_EQ(Coins(), 2000 - 2 * 450);
    // 1100 coins would pay for another slot at 450, so this refusal comes from the limit of two
    // slots and not from the price.
    shop.ExtraLive();
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 2);
    EXPECT_EQ(Coins(), 2000 - 2 * 450);
}

// The packs cost 75, 115 and 145. A pack sets the uses to three instead of adding three: with 2
// left and 200 coins, booster two still costs the full 115, leaving 85 coins and 3 uses, not 5.
// One coin short, nothing changes except that the coin window opens.
TEST_F(ShopWindowTest, ABoosterPackSetsThreeUsesOrOpensTheCoinWindow) {
    struct Case {
        const char* what;
        void (ShopWindow::*buy)();
        const char* key;
        int coins;
        int usesBefore;
        int coinsAfter;
        int usesAfter;
        bool coinWindow;
    } cases[] = {
        {"booster one for 75", &ShopWindow::AddBoosterOne, "boosterOneValue", 75, 0, 0, 3, false},
        {"booster two with 2 left buys one use", &ShopWindow::AddBoosterTwo, "boosterTwoValue", 200, 2, 85, 3, false},
        {"booster three at 145", &ShopWindow::AddBoosterThree, "boosterThreeValue", 145, 0, 0, 3, false},
        {"booster three at 144", &ShopWindow::AddBoosterThree, "boosterThreeValue", 144, 0, 144, 0, true},
        {"booster one at 74", &ShopWindow::AddBoosterOne, "boosterOneValue", 74, 1, 74, 1, true},
        {"booster two at 114", &ShopWindow::AddBoosterTwo, "boosterTwoValue", 114, 0, 114, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(c.coins, 5);
        // Seed does not touch the booster keys, so the uses are set separately, and before the
        // launch.
        store->SetInt(c.key, c.usesBefore);
        ShopWindow& shop = Open();
        (shop.*c.buy)();
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(Shown("CoinText"), std::to_string(c.coinsAfter));
        EXPECT_EQ(store->GetInt(c.key), c.usesAfter);
        // Checked in both directions: a paid pack must also leave the coin window closed.
        EXPECT_EQ(PanelShown("Coins"), c.coinWindow);
    }
}

TEST_F(ShopWindowTest, APackThatWouldNotRaiseTheUsesIsRefusedWithoutTakingCoinsAndSaysSo) {
    struct Case {
        const char* what;
        int coins;
        int usesBefore;
        int taps;
        int coinsAfter;
        bool refused;  // the panel says so
    } cases[] = {
        {"at 0 uses a pack buys 3", 200, 0, 1, 125, false},
        {"at 2 uses it buys the third", 200, 2, 1, 125, false},
        {"at 3 uses it would give nothing", 200, 3, 1, 200, true},
        {"above 3 too", 200, 5, 1, 200, true},
        {"refused before the coins are counted", 10, 3, 1, 10, true},
        {"a double tap buys once", 200, 0, 2, 125, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seed(c.coins, 5);
        store->SetInt("boosterOneValue", c.usesBefore);
        ShopWindow& shop = Open();
        shop.ShowWindows();
        for (int i = 0; i < c.taps; ++i) shop.AddBoosterOne();
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(Shown("CoinText"), std::to_string(c.coinsAfter));
        EXPECT_EQ(store->GetInt("boosterOneValue"), std::max(c.usesBefore, 3));
        EXPECT_EQ(Shown("Note"), c.refused ? "¡Ya tienes todos los usos!" : "");
        EXPECT_FALSE(PanelShown("Coins")) << "nothing to buy, so no coins to find";
        shop.HideWindows();
        shop.ShowWindows();
        EXPECT_EQ(Shown("Note"), "") << "a panel opens without an old refusal";
    }
}

TEST_F(ShopWindowTest, FreeCoinsAddTenEachTimeAndStopAtTheLargestCount) {
    Seed(5, 5);
    ShopWindow& shop = Open();
    for (int i = 0; i < 3; ++i) shop.AddCoinFree();
    EXPECT_EQ(Coins(), 35);
    EXPECT_EQ(Shown("CoinText"), "35");
    // Changed behind the open shop, so the next call has to read the store and not a remembered
    // 35. Adding 10 to INT_MAX - 4 would overflow an int; the count has to stop at INT_MAX.
    store->SetInt("coinValue", INT_MAX - 4);
    shop.AddCoinFree();
    EXPECT_EQ(Coins(), INT_MAX) << "never wraps round to a debt";
}

TEST_F(ShopWindowTest, EachPanelOpensAndClosesWithItsPair) {
    struct Case {
        const char* panel;
        void (ShopWindow::*show)();
        void (ShopWindow::*hide)();
    } cases[] = {
        {"Boosters", &ShopWindow::ShowWindows, &ShopWindow::HideWindows},
        {"Spawn", &ShopWindow::ShowWindowsSpawn, &ShopWindow::HideWindowsSpawn},
        {"Ray", &ShopWindow::ShowWindowsRay, &ShopWindow::HideWindowsRay},
        {"Settings", &ShopWindow::ShowWindowsSettings, &ShopWindow::HideWindowsSettings},
        {"Coins", &ShopWindow::ShowWindowsCoin, &ShopWindow::HideWindowsCoin},
        {"Energy", &ShopWindow::ShowWindowsEnergy, &ShopWindow::HideWindowsEnergy},
        {"Tutorial", &ShopWindow::ShowWindowsTutorial, &ShopWindow::HideWindowsTutorial},
        {"Success", &ShopWindow::ShowWindowsSuccess, &ShopWindow::HideWindowsSuccess},
        {"Confirm", &ShopWindow::ShowWindowsDeleteAll, &ShopWindow::HideWindowsDeleteAll},
    };
    Seed(0, 5);
    ShopWindow& shop = Open();
    // One shop serves all the rows; each row closes its panel again before the next opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        (shop.*c.show)();
        EXPECT_TRUE(PanelShown(c.panel));
        (shop.*c.hide)();
        EXPECT_FALSE(PanelShown(c.panel));
    }
    // Lives has one method with a flag instead of a show and hide pair, so it does not fit the
    // table.
    shop.ShowWindowsLive(true);
    EXPECT_TRUE(PanelShown("Lives"));
    shop.ShowWindowsLive(false);
    EXPECT_FALSE(PanelShown("Lives"));
}

TEST_F(ShopWindowTest, ErasingEverythingStartsANewPlayer) {
    // All values differ from a new player's, so none of the later checks can pass on what was
    // seeded.
    Seed(900, 2, 1);
    store->SetInt("boosterOneValue", 3);
    store->SetInt("Level 1win", 1);
    ShopWindow& shop = Open();
    shop.DeleteAllSettings();
    // The keys themselves must be gone; a stored 0 would not do.
    EXPECT_FALSE(store->HasKey("coinValue"));
    EXPECT_FALSE(store->HasKey("boosterOneValue"));
    EXPECT_FALSE(store->HasKey("Level 1win"));
    EXPECT_EQ(Shown("CoinText"), "0");
    EXPECT_EQ(Lives(), 5) << "the lives store starts anew instead of writing back what it held";
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 0);
}

TEST_F(ShopWindowTest, ABareShopDoesNothingLoudly) {
    // No objects are given, so the shop has none of its panels or texts to work on, and the calls
    // below must cope with that.
    Launch("");
    Frames(1);
    ShopWindow& shop = *ShopWindow::Instance();
    store->SetInt("coinValue", 10);
    shop.ShowWindows();
    shop.ShowWindowsExit(true);
    shop.ShowWindowsExit(false);
    // 10 coins do not reach the 75 a pack costs, so this takes the refused path, which would open
    // a coin window that is not there.
    shop.AddBoosterOne();
    EXPECT_EQ(Coins(), 10);
    shop.AddCoinFree();
    EXPECT_EQ(Coins(), 20);
}

TEST_F(ShopWindowTest, TheExitConfirmationTextsAreSpanish) {
    Launch(TextObject("MessageExit") + "," + TextObject("LoseLife") +
           R"(,{"name":"ES","components":[{"type":"ES","messageExit":"MessageExit","loseLife":"LoseLife"}]})");
    // No frame runs between the calls and the checks, so each call has to write its text at once.
    ES* es = ES::Instance();
    es->ShowMessageExit();
    es->SHowMessageLoseLife();
    EXPECT_EQ(Shown("MessageExit"), "¡Perdirá una vida al salir!");
    EXPECT_EQ(Shown("LoseLife"), "Rendirse");
}

// ---- The level's exit confirmation ----

class ExitConfirmationTest : public ShopWindowTest {
protected:
    // A moves level with one move, its message window on its mover, and the window's backgrounds.
    void LaunchLevel() {
        // With one move and a goal of 100 points, a single UpdateMoves without any score loses the
        // level. The window waits at y 1200, rests at 0 and leaves towards -1200; only the Init
        // background starts active.
        Launch(R"({"name":"GameManager","components":[{"type":"LevelGoalScored","scoreGoals":[100],"movesLeft":1},
                 {"type":"GameManager"}]},
            {"name":"LivesManager","components":[{"type":"LivesManager"}]},
            {"name":"UIManager","components":[{"type":"UIManager","messageWindow":"Window"}]},
            {"name":"ShopWindow","components":[{"type":"ShopWindow"}]},
            {"name":"Window","components":[{"type":"RectTransform"},
                {"type":"RectXformMover","startPosition":[0,1200,0],"endPosition":[0,-1200,0],"timeToMove":0.5},
                {"type":"MessageWindow","backgroundInit":"Init","backgroundLose":"Lose","backgroundExit":"Exit"}],
             "children":[)" +
               Background("Init", true) + "," + Background("Lose", false) + "," + Background("Exit", false) + "]}");
        // The slide takes 0.5 s, which is 30 frames at 60 a second; 40 leave some to spare.
        Frames(40);  // the goal window is in place
    }
    static std::string Background(const std::string& name, bool active) {
        return R"({"name":")" + name + R"(","active":)" + (active ? "true" : "false") +
               R"(,"components":[{"type":"RectTransform"},{"type":"Image"}]})";
    }
    // Returns void because ASSERT_EQ needs that. A failed assertion ends only this helper, not the
    // test that called it.
    void Play() {
        // The start button begins the level and sends the goal window off.
        GameManager::Instance()->BeginGame();
        engine->Find("Window")->GetComponent<RectXformMover>()->MoveOff();
        Frames(40);
        ASSERT_EQ(GameManager::Instance()->CurrentPhase(), GameManager::Phase::Play);
    }
    // 0 means the window is in place and about -1200 that it has left; the tests accept anything
    // below -1000 as gone.
    float WindowY() const { return engine->Find("Window")->GetComponent<engine::RectTransform>()->anchoredPosition.y; }
    ShopWindow& Shop() { return *ShopWindow::Instance(); }
};

TEST_F(ExitConfirmationTest, TheGoalWindowIsNeverSentOffByTheConfirmation) {
    LaunchLevel();
    Shop().ShowWindowsExit(true);
    EXPECT_FALSE(PanelShown("Exit")) << "no confirmation before the level begins";
    EXPECT_TRUE(PanelShown("Init"));
    // Closing a confirmation that never opened must do nothing. If it moved the window off
    // regardless, the 40 frames would carry the goal window away before the player could start.
    Shop().ShowWindowsExit(false);
    Frames(40);
    EXPECT_EQ(WindowY(), 0) << "the goal window stays for its start button";
}

TEST_F(ExitConfirmationTest, DuringPlayItOpensOverTheBoardAndClosesAgain) {
    LaunchLevel();
    Play();
    ASSERT_LT(WindowY(), -1000) << "the goal window has gone";
    Shop().ShowWindowsExit(true);
    Frames(40);
    EXPECT_TRUE(PanelShown("Exit"));
    EXPECT_FALSE(PanelShown("Init"));
    EXPECT_EQ(WindowY(), 0);
    Shop().ShowWindowsExit(false);
    // 10 of the slide's 30 frames: the window is still on its way, so its background must not
    // vanish yet. The next 30 frames take it past the end.
    Frames(10);
    EXPECT_TRUE(PanelShown("Exit")) << "it leaves with the window";
    Frames(30);
    EXPECT_LT(WindowY(), -1000);
    EXPECT_FALSE(PanelShown("Exit")) << "and no longer lies over the board";
    Shop().ShowWindowsExit(true);
    EXPECT_TRUE(PanelShown("Exit")) << "it opens again";
}

TEST_F(ExitConfirmationTest, ALevelThatEndsUnderTheConfirmationShowsItsResultAndKeepsIt) {
    LaunchLevel();
    Play();
    Shop().ShowWindowsExit(true);
    Frames(40);
    // Uses the only move while the confirmation is open, so the result has to replace the Exit
    // background in the same window.
    GameManager::Instance()->UpdateMoves();  // the last move's cascade ends under the confirmation
    Frames(60);
    ASSERT_EQ(GameManager::Instance()->CurrentPhase(), GameManager::Phase::End);
    EXPECT_TRUE(PanelShown("Lose"));
    EXPECT_FALSE(PanelShown("Exit")) << "the result is not hidden behind the confirmation";
    Shop().ShowWindowsExit(true);
    EXPECT_FALSE(PanelShown("Exit")) << "no confirmation over a result";
    // As before the level begins, closing must not move a window that shows something other than
    // the confirmation.
    Shop().ShowWindowsExit(false);
    Frames(40);
    EXPECT_EQ(WindowY(), 0) << "the lose window stays for its button";
}

TEST_F(ShopWindowTest, TheLevelsPurchasePanelShowsOnlyTheTappedKindsOffer) {
    // The order of boosterOffers matters: kind 1 shows the first entry, kind 3 the last.
    const std::string panel = R"({"name":"ShopWindow","components":[{"type":"ShopWindow","shopWindows":"Buy",
      "boosterOffers":["OfferOne","OfferTwo","OfferThree"]}]},)" +
                              Panel("Buy") + "," + Panel("OfferOne") + "," + Panel("OfferTwo") + "," +
                              Panel("OfferThree");
    const char* offers[] = {"OfferOne", "OfferTwo", "OfferThree"};
    // 0 and 4 lie just outside the known kinds 1 to 3. The scene is launched again for each kind,
    // so an offer shown for one cannot count for the next.
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        Launch(panel);
        Frames(1);
        ShopWindow::Instance()->ShowWindowsBooster(kind);
        const bool known = kind >= 1 && kind <= 3;
        EXPECT_EQ(PanelShown("Buy"), known) << "a kind that is none opens nothing";
        // Kind 2 shows offers[1] alone; for 0 and 4 no index matches, so all three must stay
        // hidden.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(PanelShown(offers[i]), i + 1 == kind) << offers[i];
    }
}
