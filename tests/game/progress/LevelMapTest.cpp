/*
 * Builds map scenes as JSON text, runs them in an engine and checks what stored progress leads to:
 * which buttons are open, which panels and star marks show, where the rocket flies and where the
 * scroll bar rests. Button, Waypoint and MapScene compose the text; Open writes it, makes an
 * engine and runs the first frame. Progress must be in the store before Open, because the map
 * takes it up as it starts, so tests call MakeStore and Won first. Frames then moves time on, and
 * small readers such as At, Bar and Copies take the outcome from the live scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/progress/LevelsMaps.h"
#include "game/progress/MapPoint.h"
#include "game/progress/NavigationManager.h"
#include "game/progress/Prefs.h"
#include "tests/support/GameFixture.h"

using orbita::LevelsMaps;
using orbita::NavigationManager;
namespace keys = orbita::keys;

namespace {

// Button 5 names Way6 as its next waypoint, so a scene needs one waypoint more than it has
// buttons.
constexpr int BUTTONS = 5;

// A map of five buttons, each with its waypoint 100 px above the last, the rocket and the scroll
// view, as the map scenes lay them out.
std::string Button(int n) {
    const std::string id = std::to_string(n);
    const std::string next = std::to_string(n + 1);
    // The scroll value grows by 0.2 for each button: 0 for the first, 0.4 for the third, 0.8 for
    // the fifth. The scroll positions expected after a flight are computed from it.
    return R"({"name":"Level)" + id + R"(","components":[{"type":"RectTransform"},{"type":"LevelsMaps","idButton":)" +
           id + R"(,"ButtonBlock":"Block)" + id + R"(","ButtonDesblock":"Open)" + id + R"(","Star1":"S1_)" + id +
           R"(","Star2":"S2_)" + id + R"(","Star3":"S3_)" + id + R"(","ScoreLevel":"Panel)" + id +
           R"(","ScoreLevelText":"PanelText)" + id + R"(","wayPointLevelActual":"Way)" + id +
           R"(","wayPointLevelNext":"Way)" + next + R"(","valueScrollbar":)" + std::to_string(0.2 * (n - 1)) +
           R"(}],"children":[
        {"name":"Block)" +
           id + R"(","components":[{"type":"RectTransform"}]},
        {"name":"Open)" +
           id + R"(","components":[{"type":"RectTransform"}]},
        {"name":"S1_)" +
           id + R"(","components":[{"type":"RectTransform"}]},
        {"name":"S2_)" +
           id + R"(","components":[{"type":"RectTransform"}]},
        {"name":"S3_)" +
           id + R"(","components":[{"type":"RectTransform"}]},
        {"name":"Panel)" +
           id + R"(","components":[{"type":"RectTransform"}],"children":[
          {"name":"PanelText)" +
           id + R"(","components":[{"type":"RectTransform"},{"type":"Text"}]}]}]})";
}

std::string Waypoint(int n) {
    return R"({"name":"Way)" + std::to_string(n) + R"(","components":[{"type":"RectTransform","anchoredPosition":[0,)" +
           std::to_string(100 * n) + "]}]}";
}

// `buttonsFirst` puts the buttons and waypoints before the scroll view, so that they start first.
std::string MapScene(float fract, bool buttonsFirst = false) {
    // Each piece gets a leading comma so the list can follow the rocket entry directly; with
    // buttonsFirst the list comes at the start, and substr(1) drops the first comma to keep the
    // JSON valid.
    std::string objects;
    for (int n = 1; n <= BUTTONS; ++n) objects += "," + Button(n);
    for (int n = 1; n <= BUTTONS + 1; ++n) objects += "," + Waypoint(n);
    // The text stops inside the view's children array. With buttonsFirst the closing brackets
    // follow at once, so buttons and waypoints are siblings of the view; otherwise they are
    // appended before the brackets and become its children, after the rocket.
    const std::string view =
        R"({"name":"ScrollView","components":[{"type":"RectTransform"},{"type":"Scrollbar"},
        {"type":"NavigationManager","wayPointRocket1":"Rocket","rocketTemplate":"Rocket","fract":)" +
        std::to_string(fract) + R"(}],"children":[{"template":"Rocket","name":"Rocket"})";
    if (buttonsFirst) return R"({"objects":[)" + objects.substr(1) + "," + view + "]}]}";
    return R"({"objects":[)" + view + objects + "]}]}";
}

}  // namespace

class LevelMapTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A level's place in this list equals its number, because Start takes index 0. The test
        // that loads a level by build index relies on that order.
        assets.Write("build.json",
                     R"({"scenes":["Start","Level 1","Level 2","Level 3","Level 4","World1","World2","Other"]})");
        for (const char* s : {"Start", "Level 1", "Level 2", "Level 3", "Level 4"}) {
            assets.Write(std::string("scenes/") + s + ".json", R"({"objects":[]})");
        }
        assets.Write("templates/Rocket.json", R"({"name":"Rocket","components":[{"type":"RectTransform"}]})");
    }
    // Opens the map scene `name` on the store as it is and runs the frame in which it starts.
    void Open(const std::string& name = "World1", float fract = 0) {
        for (const char* s : {"World1", "World2", "Other"})
            assets.Write(std::string("scenes/") + s + ".json", MapScene(fract));
        MakeEngine();
        ASSERT_TRUE(engine->LoadSceneNow(name));
        Frames(1);
    }
    // What the first win of level `n` with `score` and `stars` leaves in the store.
    void Won(int n, int score, int stars) {
        const std::string level = keys::LevelNumber(n);
        // The index is one past the highest level won, and max keeps it from falling when wins are
        // recorded out of order: Won(3) stores 4, and a later Won(1) leaves 4. MakeStore must have
        // run, since the store is dereferenced.
        store->SetInt(keys::LEVEL_INDEX.name, std::max(store->GetInt(keys::LEVEL_INDEX.name), n + 1));
        store->SetInt(keys::LevelScore(level), score);
        store->SetInt(keys::LevelStar(level), stars);
    }
    // Find passes over inactive objects, so hidden and absent look alike here; a check that
    // something is not shown depends on the name being spelled as Button composes it.
    bool Shown(const std::string& name) const {
        engine::GameObject* o = engine->Find(name);
        return o != nullptr;
    }
    engine::Vec3 At(const std::string& name) const { return orbita::MapPoint::Of(*engine->Find(name)); }
    float Bar() const { return engine->Find("ScrollView")->GetComponent<engine::Scrollbar>()->Value(); }
    // Counts the scene's own rocket too: 1 means no copy was left behind, 2 means one was.
    int Copies() const {
        int n = 0;
        engine->ForEachActiveObject([&](engine::GameObject& o) { n += o.Name() == "Rocket" ? 1 : 0; });
        return n;
    }
    void MakeStore() {
        if (!store) store = engine::SettingsStore::OpenInMemory(storeLog);
    }
    void Pointer(engine::PointerEvent::Type type) {
        engine::InputEvent e;
        e.pointer = {type, {270, 480}, {}};
        engine->GetInput().Queue(e);
        Frames(1);
    }
    // Moves the bar as the player's drag does: with the finger down, then lifted.
    void Drag(float to) {
        // The press gets a frame of its own before the value changes, so the change counts as made
        // under the finger. The finger is still down on return, and the test ends the gesture with
        // its own Up.
        Pointer(engine::PointerEvent::Type::Down);
        engine->Find("ScrollView")->GetComponent<engine::Scrollbar>()->SetValue(to);
        Frames(1);
    }
    bool Stored(const orbita::FloatKey& key) const { return store->HasKey(key.name); }
};

TEST_F(LevelMapTest, ANewPlayerSeesOnlyLevelOneOpenWithoutPanelsMarksOrRocketFlight) {
    Open();
    EXPECT_TRUE(Shown("Open1"));
    EXPECT_FALSE(Shown("Block1"));
    for (int n = 2; n <= BUTTONS; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Shown("Block" + std::to_string(n)));
        EXPECT_FALSE(Shown("Open" + std::to_string(n)));
    }
    for (int n = 1; n <= BUTTONS; ++n) {
        const std::string id = std::to_string(n);
        EXPECT_FALSE(Shown("Panel" + id) || Shown("S1_" + id) || Shown("S2_" + id) || Shown("S3_" + id)) << n;
    }
    EXPECT_EQ(Copies(), 1) << "no copy of the rocket is left anywhere";
    EXPECT_EQ(At("Rocket"), engine::Vec3{}) << "the rocket stays where the scene put it";
    Frames(60);
    EXPECT_FALSE(store->HasKey(keys::POINT_NAVIGATION_SCROLL_BAR.name)) << "no scroll routine ran";
}

TEST_F(LevelMapTest, AfterTheFirstWinOfLevelThreeTheRocketFliesTowardFourAndTheScrollIsStored) {
    MakeStore();
    Won(1, 1200, 1);
    Won(2, 3400, 2);
    Won(3, 5600, 3);
    Open("World1", 2.0f);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Shown("Open" + std::to_string(n))) << n;
    EXPECT_TRUE(Shown("Block5"));
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Shown("Panel" + std::to_string(n))) << n;
    EXPECT_FALSE(Shown("Panel4"));
    EXPECT_EQ(engine->Find("PanelText2")->GetComponent<engine::Text>()->text, "3400");
    // Only the mark matching the star count shows: two stars light S2_2 and leave S1_2 hidden.
    EXPECT_TRUE(Shown("S1_1") && Shown("S2_2") && Shown("S3_3"));
    EXPECT_FALSE(Shown("S1_2") || Shown("S3_2"));

    // Button 3 starts the flight: the rocket leaves a copy at 3 and sets out from there.
    EXPECT_EQ(Copies(), 2);
    // Button 3 has 0.2 * 2 = 0.4, and the flight puts the bar one hundredth beyond it, at 0.41.
    const float valueScrollbar = 0.4f;
    EXPECT_FLOAT_EQ(Bar(), valueScrollbar + 0.01f);
    const float before = At("Rocket").y;
    EXPECT_GE(before, 300.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name), valueScrollbar + 0.01f);
    EXPECT_FALSE(store->HasKey(keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2.name));
    Frames(60);
    const float later = At("Rocket").y;
    EXPECT_GT(later, before);
    EXPECT_LT(later, 400.0f) << "the approach slows and never lands exactly";
}

TEST_F(LevelMapTest, StoredScoreAndStarEdgesShowAnEmptyPanelTextAndNoMark) {
    // A score of 0 gives a panel with empty text, and a star count outside 1 to 3 gives no mark.
    // Mark 0 equals none of the m values in the loop, so it asks that all three be hidden.
    struct Case {
        int score, stars;
        std::string text;
        int mark;  // 0: none
    } cases[] = {{0, 2, "", 2}, {77, 0, "77", 0}, {77, 4, "77", 0}, {77, -1, "77", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + ", stars " + std::to_string(c.stars));
        store.reset();
        MakeStore();
        Won(1, c.score, c.stars);
        Open();
        ASSERT_TRUE(Shown("Panel1"));
        EXPECT_EQ(engine->Find("PanelText1")->GetComponent<engine::Text>()->text, c.text);
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(Shown("S" + std::to_string(m) + "_1"), m == c.mark) << m;
    }
}

TEST_F(LevelMapTest, WithFractZeroTheRocketStaysThoughItsRoutineRunsItsCourse) {
    MakeStore();
    Won(1, 500, 1);
    // With fract 0 a step covers no distance. The 360 frames below outlast the flight's 300 or so,
    // so the routine's end is covered too.
    Open("World1", 0.0f);
    const engine::Vec3 start = At("Rocket");
    EXPECT_EQ(start, (engine::Vec3{0, 100, 0}));
    Frames(60 * 6);
    EXPECT_EQ(At("Rocket"), start);
}

TEST_F(LevelMapTest, TheFlightLastsAboutOneHundredAndFiftySteps) {
    MakeStore();
    Won(1, 500, 1);
    Open("World1", 1.0f);
    // Each step waits 0.03 s, which at 1/60 s takes two frames: 150 steps span 300 frames.
    Frames(290);
    // About step 145 of 150: the five frames that follow hold at least two more steps, and the
    // twenty after them run past the end, after which the height must not change at all.
    const float stillMoving = At("Rocket").y;
    Frames(5);
    EXPECT_GT(At("Rocket").y, stillMoving);
    Frames(20);
    const float done = At("Rocket").y;
    Frames(60);
    EXPECT_EQ(At("Rocket").y, done);
}

TEST_F(LevelMapTest, TheStoredScrollPositionIsPerMapAndOnlyForTheTwoMaps) {
    MakeStore();
    // Both keys are filled, with different values, so a map that read the other one's key would
    // show it. No level is won, so no flight moves the bar.
    store->SetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name, 0.3f);
    store->SetFloat(keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2.name, 0.7f);
    struct Case {
        const char* scene;
        float value;
    } cases[] = {{"World1", 0.3f}, {"World2", 0.7f}, {"Other", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Open(c.scene);
        EXPECT_FLOAT_EQ(Bar(), c.value);
    }
}

TEST_F(LevelMapTest, AFlightInAnotherSceneStoresNoScrollPosition) {
    MakeStore();
    Won(2, 500, 1);
    Open("Other", 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(Bar(), 0.21f);
    EXPECT_FALSE(store->HasKey(keys::POINT_NAVIGATION_SCROLL_BAR.name));
    EXPECT_FALSE(store->HasKey(keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2.name));
    EXPECT_FLOAT_EQ(NavigationManager::Instance()->pointNavigationScrollBar, 0.21f);
}

TEST_F(LevelMapTest, ScrollRoutineStepsUntilItReachesItsEndAndStopRocketEndsTheFlight) {
    MakeStore();
    Won(1, 500, 1);
    Open("World1", 1.0f);
    NavigationManager* nav = NavigationManager::Instance();
    // The value moves in steps and stops at the first one that reaches the limit, so it can end
    // past it. With steps of 0.01, 0.04 is still short of 0.045 and 0.05 ends the run. The
    // tolerance below allows for rounding in repeated float additions.
    nav->MoveUpScrollBar(0.0f, 0.045f);
    Frames(2 * 6);
    EXPECT_NEAR(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name), 0.05f, 1e-5f);
    nav->StopMoveUpRocket();
    Frames(1);
    const engine::Vec3 stopped = At("Rocket");
    Frames(30);
    EXPECT_EQ(At("Rocket"), stopped);
}

TEST_F(LevelMapTest, AnOpenButtonLoadsItsLevelByBuildIndex) {
    MakeStore();
    Won(2, 500, 1);
    Open();
    engine->Find("Level3")->GetComponent<LevelsMaps>()->LoadLevel();
    Frames(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "Level 3");
}

TEST_F(LevelMapTest, ThePlayersScrollIsStoredOnceItRestsAndRestoredUnlessTheRocketIsAboutToFly) {
    MakeStore();
    Open("World1");
    Drag(0.6f);
    EXPECT_FALSE(Stored(keys::POINT_NAVIGATION_SCROLL_BAR)) << "not while the finger is down";
    Pointer(engine::PointerEvent::Type::Up);
    EXPECT_FLOAT_EQ(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name), 0.6f);
    EXPECT_FALSE(Stored(keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2));
    Open("World1");
    EXPECT_FLOAT_EQ(Bar(), 0.6f) << "the map reopens where it was left";

    Open("World2");
    Drag(0.8f);
    Pointer(engine::PointerEvent::Type::Up);
    EXPECT_FLOAT_EQ(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2.name), 0.8f);
    EXPECT_FLOAT_EQ(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name), 0.6f) << "each map keeps its own";

    // A first win of level 2 sends the rocket from button 2; the view goes there, not to 0.6.
    Won(2, 500, 1);
    // Button 2 has 0.2, and 0.01 more gives 0.21; the routine then stores it over the player's
    // 0.6.
    Open("World1", 1.0f);
    EXPECT_FLOAT_EQ(Bar(), 0.21f);
    Frames(3);
    EXPECT_FLOAT_EQ(store->GetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name), 0.21f);
}

TEST_F(LevelMapTest, AFlightSetUpBeforeTheManagerStartsIsNotUndoneByTheStoredScroll) {
    MakeStore();
    store->SetFloat(keys::POINT_NAVIGATION_SCROLL_BAR.name, 0.9f);
    Won(2, 500, 1);
    // Written by hand because Open would lay out the view first. Here button 2 starts before the
    // manager, whose later start must not put the stored 0.9 over the flight's 0.21.
    assets.Write("scenes/World1.json", MapScene(1.0f, true));
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("World1"));
    Frames(1);
    EXPECT_FLOAT_EQ(Bar(), 0.21f);
}
