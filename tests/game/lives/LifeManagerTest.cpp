/*
 * Runs the life actions as a player's buttons would and checks the message each one writes,
 * together with the lives and moments in the settings store. Two components offer the same
 * actions, so a table of parameterised tests runs once on each; the lives themselves belong to
 * LivesManager, which both act on. Do turns a pair of member functions into one action for the
 * component under test. The last two tests cover LifeManager alone, when it has not been started
 * or finds no lives store.
 */
#include <functional>

#include "game/lives/DemoCode1.h"
#include "game/lives/LifeManager.h"
#include "tests/game/lives/LivesFixture.h"

using orbita::DemoCode1;
using orbita::LifeManager;

// Both components run the same table; every case runs on each.
class LifeManagerTest : public LivesFixture, public testing::WithParamInterface<bool> {
protected:
    using Action = std::function<void()>;

    // The lives store, the life actions and the texts, started.
    void StartScene(bool withStore = true) {
        // The comma belongs to the optional piece, so the object list remains valid JSON when the
        // piece is left out.
        const std::string store = R"({"name":"LivesManager","components":[{"type":"LivesManager"}]},)";
        assets.Write("scenes/First.json", R"({"objects":[)" + (withStore ? store : std::string()) +
                                              R"({"name":"LifeManager","components":[{"type":"LifeManager"}]},
                          {"name":"Demo","components":[{"type":"DemoCode1"}]},
                          {"name":"TEXT_DEBUG","components":[{"type":"RectTransform"},{"type":"Text"}]},
                          {"name":"TEXT_CURRENT_LIVES","components":[{"type":"RectTransform"},{"type":"Text"}]},
                          {"name":"TEXT_TIMER","components":[{"type":"RectTransform"},{"type":"Text"}]}]})");
        MakeEngine();
        ASSERT_TRUE(engine->LoadSceneNow("First"));
        // The scene start happens in the first frame, and the actions need it. The clock is held,
        // so stored moments stay exact.
        Still(1);
    }
    bool OnDemo() const { return GetParam(); }
    // Picks one of the two members when the action is called, not when it is made, so the
    // component is looked up afresh on each call. The returned function captures the test object
    // and must not outlive it.
    Action Do(void (LifeManager::*onManager)(), void (DemoCode1::*onDemo)()) {
        return [this, onManager, onDemo] {
            if (OnDemo()) {
                (engine->Find("Demo")->GetComponent<DemoCode1>()->*onDemo)();
            } else {
                (LifeManager::Instance()->*onManager)();
            }
        };
    }
    Action RefillOne() { return Do(&LifeManager::refillOneLive, &DemoCode1::refillOneLive); }
    Action LooseOne() { return Do(&LifeManager::looseOneLife, &DemoCode1::looseOneLife); }
    Action RefillAll() { return Do(&LifeManager::refillAllLives, &DemoCode1::refillAllLives); }
    Action Unlimited() { return Do(&LifeManager::getUnlimitedLives, &DemoCode1::getUnlimitedLives); }
    Action ExtraSlot() { return Do(&LifeManager::getExtraLifeSlot, &DemoCode1::getExtraLifeSlot); }
    Action Reset() { return Do(&LifeManager::reset, &DemoCode1::reset); }

    std::string Debug() const { return Shown("TEXT_DEBUG"); }
    int Lives() const { return store->GetInt("lm_current_lives"); }
};

// Names the two runs after the component, so a failure tells which of them broke.
INSTANTIATE_TEST_SUITE_P(LifeActions, LifeManagerTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DemoCode1" : "LifeManager"; });

TEST_P(LifeManagerTest, FullLivesRefuseBothRefillsWithTheirOwnTexts) {
    StartScene();
    RefillOne()();
    EXPECT_EQ(Debug(), "Debug: You already have full lives!");
    RefillAll()();
    // The two refusals differ in their last character alone, an exclamation mark against a full
    // stop, which tells which action wrote the text.
    EXPECT_EQ(Debug(), "Debug: You already have full lives.");
    EXPECT_EQ(Lives(), 5);
    EXPECT_EQ(store->GetString("lm_reset_timestamp"), "0");
}

TEST_P(LifeManagerTest, AnUnlimitedWindowRefusesRefillsLossAndAnotherWindow) {
    StartScene();
    Unlimited()();
    EXPECT_EQ(Debug(), "Debug: Unlimited lives have been activated!");
    const std::string window = store->GetString("lm_unlimited_timestamp");
    // Building the pairs runs nothing yet; each action is called in the loop below.
    const std::pair<Action, const char*> refusals[] = {
        {RefillOne(), "Debug: You already have full lives!"},
        {RefillAll(), "Debug: You already have full lives."},
        {LooseOne(), "Debug: You cannot loose any lives at this state!"},
        {Unlimited(), "Debug: You already have unlimited lives!"},
    };
    // With the clock a minute on, a window opened again would store another moment and be noticed.
    clock.Advance(60);
    for (const auto& [act, text] : refusals) {
        SCOPED_TRACE(text);
        act();
        EXPECT_EQ(Debug(), text);
        EXPECT_EQ(Lives(), 5);
        EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), window) << "the window is not moved";
    }
}

TEST_P(LifeManagerTest, LossesRefillsAndZeroLives) {
    StartScene();
    LooseOne()();
    EXPECT_EQ(Debug(), "Debug: One life has been lost!");
    EXPECT_EQ(Lives(), 4);
    RefillOne()();
    EXPECT_EQ(Debug(), "Debug: 1 life has been refilled!");
    EXPECT_EQ(Lives(), 5);
    // Five losses from full reach zero, and the sixth must be refused instead of going to -1.
    for (int i = 0; i < 5; ++i) LooseOne()();
    EXPECT_EQ(Lives(), 0);
    LooseOne()();
    EXPECT_EQ(Debug(), "Debug: You cannot loose any lives at this state!");
    EXPECT_EQ(Lives(), 0);
    RefillAll()();
    EXPECT_EQ(Debug(), "Debug: All lives has been refilled!");
    EXPECT_EQ(Lives(), 5);
}

TEST_P(LifeManagerTest, ATwoSlotLimitRefusesTheThirdSlot) {
    StartScene();
    ExtraSlot()();
    EXPECT_EQ(Debug(), "Debug: You got an extra life slot!");
    ExtraSlot()();
    // Each slot raises the maximum of 5 by one and fills the lives up to it, so two slots give 7.
    EXPECT_EQ(Lives(), 7);
    ExtraSlot()();
    EXPECT_EQ(Debug(), "Debug: You cannot buy any extra life slots!");
    EXPECT_EQ(store->GetInt("lm_extra_slots"), 2);
    EXPECT_EQ(Lives(), 7);
}

TEST_P(LifeManagerTest, ResetErasesTheStoreAndShowsNothing) {
    StartScene();
    // A key that has nothing to do with lives shows that the whole store is erased, not just the
    // lives keys.
    store->SetInt("coinValue", 12);
    LooseOne()();
    // Removes the message of the loss, so that an empty label afterwards proves the reset wrote
    // nothing.
    engine->Find("TEXT_DEBUG")->GetComponent<engine::Text>()->SetText("");
    Reset()();
    EXPECT_FALSE(store->HasKey("coinValue"));
    EXPECT_EQ(Lives(), 5) << "the lives start anew";
    EXPECT_EQ(Debug(), "");
}

class LifeManagerSceneTest : public LivesFixture {};

TEST_F(LifeManagerSceneTest, MadeByItsAccessorDoesNothingUntilItsSceneStart) {
    assets.Write("scenes/First.json", R"({"objects":[{"name":"LivesManager","components":[{"type":"LivesManager"}]},
        {"name":"TEXT_DEBUG","components":[{"type":"RectTransform"},{"type":"Text"}]}]})");
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    Still(1);
    // The scene holds no LifeManager, so the accessor creates one here. Its scene start is still
    // to come, and until then the action changes neither the text nor the store.
    orbita::LifeManager::Instance()->getUnlimitedLives();
    EXPECT_EQ(Shown("TEXT_DEBUG"), "");
    EXPECT_EQ(store->GetString("lm_unlimited_timestamp"), "0");
    // This frame brings the scene start of the new component, after which the same call works.
    Still(1);
    orbita::LifeManager::Instance()->getUnlimitedLives();
    EXPECT_EQ(Shown("TEXT_DEBUG"), "Debug: Unlimited lives have been activated!") << "after its scene start";
}

TEST_F(LifeManagerSceneTest, WithoutALivesStoreLogsAndDoesNothing) {
    assets.Write("scenes/First.json", R"({"objects":[{"name":"LifeManager","components":[{"type":"LifeManager"}]},
        {"name":"TEXT_DEBUG","components":[{"type":"RectTransform"},{"type":"Text"}]}]})");
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    Still(1);
    EXPECT_TRUE(engine->GetLog().Contains("ERROR: LivesManager prefab not found!"));
    orbita::LifeManager::Instance()->looseOneLife();
    EXPECT_EQ(Shown("TEXT_DEBUG"), "");
    // The missing key shows that the call did not bring a lives store into being on the side.
    EXPECT_FALSE(store->HasKey("lm_current_lives"));
}
