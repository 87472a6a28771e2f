/*
 * Checks which component a Singleton's Instance() hands out: an active one from the scene when
 * there is one, otherwise a bare one made on demand. Each test describes its scene as JSON, loads
 * it through the fixture's Load and then looks at the slot. Where an object has to go or a scene
 * has to change, the test steps a frame before it looks again.
 */
#include <gtest/gtest.h>

#include "game/progress/Singleton.h"
#include "tests/support/GameFixture.h"

using namespace engine;
using orbita::Singleton;

namespace {

class TestManager : public Singleton<TestManager> {
public:
    int setting = 1;
};

// Asks for the manager in its own creation hook, before the manager's hook may have run.
class EarlyCaller : public Component {
public:
    Ref<TestManager> seen;
    void Awake() override { seen = TestManager::Instance(); }
};

class Goal : public Singleton<Goal> {};
class ScoredGoal : public Goal {};

class Bystander : public Component {};

}  // namespace

class SingletonTest : public GameFixture {
protected:
    void Register() {
        auto& r = engine->Registry();
        r.Add<TestManager>("TestManager").Field("setting", &TestManager::setting);
        r.Add<EarlyCaller>("EarlyCaller");
        r.Add<Goal>("Goal");
        // Base needs the entry for Goal, so Goal has to be registered before this line.
        r.Add<ScoredGoal>("ScoredGoal").Base(r.Get("Goal"));
        r.Add<Bystander>("Bystander");
    }
    // The types go into the registry of the engine just made, so Register comes after MakeEngine
    // and before the scene that names those types is loaded.
    engine::Engine& Load(const std::string& first, const std::string& second = R"({"objects":[]})") {
        assets.Write("scenes/First.json", first);
        assets.Write("scenes/Second.json", second);
        MakeEngine();
        Register();
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        return *engine;
    }
};

TEST_F(SingletonTest, SecondManagerInASceneRemovesItsWholeObject) {
    auto& e = Load(R"({"objects":[
        {"name":"M1","components":[{"type":"TestManager","setting":5}]},
        {"name":"M2","components":[{"type":"Bystander"},{"type":"TestManager","setting":9}]}]})");
    // Held as a Ref because the object is destroyed during the next frame; the Ref then tests
    // false, where a plain pointer would dangle.
    Ref<GameObject> second(e.Find("M2"));
    EXPECT_EQ(TestManager::Instance()->setting, 5);
    Frames(1);
    EXPECT_FALSE(second) << "the duplicate's object goes, with its other components";
    EXPECT_EQ(TestManager::Instance()->setting, 5);
}

TEST_F(SingletonTest, EarlyCallFindsTheSceneManagerWhichThenStaysRegistered) {
    auto& e = Load(R"({"objects":[
        {"name":"Caller","components":[{"type":"EarlyCaller"}]},
        {"name":"Manager","components":[{"type":"TestManager","setting":3}]}]})");
    auto* caller = e.Find("Caller")->GetComponent<EarlyCaller>();
    ASSERT_TRUE(caller->seen);
    EXPECT_EQ(&caller->seen->GetGameObject(), e.Find("Manager"));
    Frames(1);
    EXPECT_NE(e.Find("Manager"), nullptr) << "its own creation hook found itself in the slot";
    EXPECT_EQ(e.Find("TestManager"), nullptr) << "no bare manager was made";
    EXPECT_EQ(TestManager::Instance()->setting, 3);
}

TEST_F(SingletonTest, WithoutASceneManagerABareOneIsMadeWithCodeDefaults) {
    // The scene's 8 and the code default of 1 differ on purpose: reading 1 below proves that a new
    // manager was made.
    auto& e = Load(R"({"objects":[{"name":"Off","active":false,"components":[{"type":"TestManager","setting":8}]}]})");
    TestManager* m = TestManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->setting, 1) << "an inactive manager is not found";
    EXPECT_EQ(m->GetGameObject().Name(), "TestManager");
    EXPECT_EQ(TestManager::Instance(), m);
    EXPECT_EQ(e.FindObjectsOfType<TestManager>().size(), 1u);
}

TEST_F(SingletonTest, AfterASceneChangeThePreviousManagerIsNeverReturned) {
    auto& e = Load(R"({"objects":[{"name":"Old","components":[{"type":"TestManager","setting":2}]}]})",
                   R"({"objects":[{"name":"New","components":[{"type":"TestManager","setting":4}]}]})");
    Ref<TestManager> old(TestManager::Instance());
    // LoadScene changes the scene during the next step, unlike LoadSceneNow in Load, so a frame
    // has to follow.
    e.LoadScene("Second");
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(TestManager::Instance()->setting, 4);
}

TEST_F(SingletonTest, DerivedClassesShareTheirBaseSlot) {
    auto& e = Load(R"({"objects":[{"name":"G","components":[{"type":"ScoredGoal"}]},
                                  {"name":"G2","components":[{"type":"Goal"}]}]})");
    // ScoredGoal inherits Singleton<Goal> through Goal, so it has no slot of its own and fills
    // Goal's.
    EXPECT_NE(dynamic_cast<ScoredGoal*>(Goal::Instance()), nullptr);
    Ref<GameObject> g2(e.Find("G2"));
    Frames(1);
    EXPECT_FALSE(g2) << "a plain Goal after a ScoredGoal is a duplicate";
}
