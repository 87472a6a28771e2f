/*
 * Follows objects and components through their lives: loading from JSON, waking, starting, being
 * found, switched off and destroyed, and the change of scenes. Most tests write a scene or
 * template into the temporary folder, build an engine, act, and then read the probes' journal or
 * ask the engine. LoadSceneNow acts at once, while LoadScene and Destroy take effect at the end of
 * a frame, so those need a step before their result is checked.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"

using namespace engine;
using probe::Probe;

class SceneTest : public CoreFixture {};

TEST_F(SceneTest, LoadedSceneWakesEveryComponentBeforeAnyStartAndStartsBeforeUpdate) {
    assets.Write("scenes/First.json", R"({"objects":[
        {"name":"A","components":[{"type":"Probe","label":"a","logUpdates":true}]},
        {"name":"B","components":[{"type":"Probe","label":"b"}],
         "children":[{"name":"C","components":[{"type":"Probe","label":"c"}]}]}]})");
    auto& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("First"));
    // No frame has run yet: loading alone wakes the components, each with Awake directly followed
    // by OnEnable, and a child after its parent.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake",
                                                   "c.OnEnable"}));
    Journal().clear();
    Frames(1);
    // Only a logs its updates. Its line comes after c.Start, so all three have started before the
    // first update.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Start", "b.Start", "c.Start", "a.Update"}));
}

TEST_F(SceneTest, InactiveObjectsWakeWhenFirstSwitchedOnAndFindingSkipsThem) {
    assets.Write("scenes/First.json", R"({"objects":[
        {"name":"Off","tag":"Enemy","active":false,"components":[{"type":"Probe","label":"off"}]},
        {"name":"On","tag":"Enemy","components":[{"type":"Probe","label":"on"}]}]})");
    auto& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("First"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"on.Awake", "on.OnEnable"}));
    EXPECT_EQ(e.Find("Off"), nullptr);
    EXPECT_EQ(e.FindAllWithTag("Enemy").size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<Probe>().size(), 1u);
    GameObject* off = nullptr;
    // Find skips inactive objects, but the scene's own list holds them, so the search goes through
    // that.
    for (auto& o : e.ActiveScene().Objects()) {
        if (o->Name() == "Off") off = o.get();
    }
    ASSERT_NE(off, nullptr);
    off->SetActive(true);
    EXPECT_EQ(Journal().back(), "off.OnEnable");
    EXPECT_EQ(e.Find("Off"), off);
    // Off stands first in the file and so was created first; being switched on later does not move
    // it behind On.
    EXPECT_EQ(e.FindWithTag("Enemy"), off) << "creation order";
}

TEST_F(SceneTest, DestroyedObjectStaysReadableUntilTheEndOfItsFrameThenEveryRefIsEmpty) {
    auto& e = MakeEngine();
    auto* o = e.CreateObject("doomed");
    auto* child = e.CreateObject("child", o);
    auto* p = o->AddComponent<Probe>();
    p->value = 42;
    Ref<GameObject> objectRef(o);
    Ref<Probe> probeRef(p);
    Ref<GameObject> childRef(child);
    struct Killer : Component {
        Ref<GameObject> victim;
        int seen = -1;
        void Update() override {
            // Once the victim is gone Get returns null, so later updates leave seen as it was.
            if (auto* v = victim.Get()) {
                GetEngine().Destroy(v);
                seen = v->GetComponent<Probe>()->value;  // still readable in this frame
            }
        }
    };
    auto* killer = e.CreateObject("killer")->AddComponent<Killer>();
    // Held as a Ref and not as a plain pointer, since the killer outlives its victim.
    killer->victim = o;
    Frames(1);  // Start
    Frames(1);  // Update destroys
    EXPECT_EQ(killer->seen, 42);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(probeRef);
    // Only the parent was passed to Destroy.
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(e.Find("doomed"), nullptr);
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "probe.OnDestroy"), Journal().end());
}

TEST_F(SceneTest, DelayedDestroyWaitsItsTime) {
    auto& e = MakeEngine();
    Ref<GameObject> o(e.CreateObject("later"));
    e.Destroy(o.Get(), 0.5f);
    // 29 frames are 29/60 s, about 0.483 s; the thirtieth reaches 0.5 s.
    Frames(29);
    EXPECT_TRUE(o);
    Frames(1);
    EXPECT_FALSE(o);
}

TEST_F(SceneTest, SceneLoadReplacesObjectsAtTheEndOfTheFrameButKeepsSurvivors) {
    assets.Write("scenes/First.json", R"({"objects":[{"name":"Old"},{"name":"Music"}]})");
    assets.Write("scenes/Second.json", R"({"objects":[{"name":"New"}]})");
    auto& e = MakeEngine();
    // The index counts through the scenes listed in build.json: 0 is First and 1 is Second.
    ASSERT_TRUE(e.LoadSceneNow(0));
    EXPECT_EQ(e.ActiveScene().Name(), "First");
    EXPECT_EQ(e.ActiveScene().BuildIndex(), 0);
    // Must come before the scene change, which would otherwise take Music away together with Old.
    e.DontDestroyOnLoad(e.Find("Music"));
    Ref<GameObject> old(e.Find("Old"));
    e.LoadScene(1);
    EXPECT_TRUE(old) << "not before the end of the frame";
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(e.ActiveScene().Name(), "Second");
    EXPECT_NE(e.Find("New"), nullptr);
    EXPECT_NE(e.Find("Music"), nullptr);
}

TEST_F(SceneTest, FieldsOfEveryKindAreReadFromSceneData) {
    assets.Write("templates/Spark.json", R"({"name":"Spark","components":[{"type":"Probe","label":"spark"}]})");
    // Main refers to Friend, which comes later in the file, so names can be resolved only after
    // all objects of the scene exist.
    assets.Write("scenes/First.json", R"({"objects":[
        {"name":"Main","components":[{"type":"Probe","label":"main","value":3,"speed":0.25,"flag":true,
          "tint":"#FF000080","offset":[1,2],"list":[4,5],"other":"Friend","peer":"Friend","copy":"Spark",
          "onMark":[{"target":"Friend","component":"Probe","action":"Mark","arg":"hola"}]}]},
        {"name":"Friend","position":[2,3,0],"components":[{"type":"Probe","label":"friend"}]}]})");
    auto& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("First")) << e.GetLog().Entries().back().text;
    auto* main = e.Find("Main")->GetComponent<Probe>();
    EXPECT_EQ(main->value, 3);
    EXPECT_FLOAT_EQ(main->speed, 0.25f);
    EXPECT_TRUE(main->flag);
    EXPECT_FLOAT_EQ(main->tint.r, 1.0f);
    // The alpha byte 80 is 128 of 255, about 0.502, hence the tolerance.
    EXPECT_NEAR(main->tint.a, 0.5f, 0.01f);
    // The data gives two numbers; z stays 0.
    EXPECT_EQ(main->offset, (Vec3{1, 2, 0}));
    EXPECT_EQ(main->list, (std::vector<int>{4, 5}));
    EXPECT_EQ(main->other.Get(), e.Find("Friend"));
    EXPECT_EQ(main->peer->label, "friend");
    Journal().clear();
    // The stored call names its target, component and action as text; the registry leads from
    // there to Probe::Mark, which receives "hola".
    InvokeAll(main->onMark, e.Registry(), e.GetLog());
    EXPECT_EQ(Journal(), std::vector<std::string>{"friend.Mark(hola)"});

    Journal().clear();
    // The field holds just the template's name. The copy wakes inside Instantiate, before any
    // frame, as a loaded object does.
    GameObject* spark = e.Instantiate(main->copy.name, {4, 5, 0});
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetTransform().Position(), (Vec3{4, 5, 0}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"spark.Awake", "spark.OnEnable"}));
}

TEST_F(SceneTest, DefaultsStayWhereTheDataIsSilent) {
    assets.Write("scenes/First.json", R"({"objects":[{"name":"P","components":[{"type":"Probe"}]}]})");
    auto& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("First"));
    auto* p = e.Find("P")->GetComponent<Probe>();
    // These are the initial values in Probe's declaration; loading writes only the fields the data
    // names.
    EXPECT_EQ(p->value, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_FALSE(p->other);
}

TEST_F(SceneTest, BadDataIsRefusedWithFileObjectAndFieldAndTheOldSceneStays) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    // The expected text is only a part of the message, looked up with find. The keys "valu" and
    // "positon" must stay misspelt: refusing an unknown key, instead of ignoring it, is what those
    // cases check.
    const Case cases[] = {
        {R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})", "object \"X\", field \"type\": unknown component type \"Nope\""},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","valu":1}]}]})", "object \"X\", field \"valu\": unknown field"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","value":"3"}]}]})", "object \"X\", field \"value\": expected an integer"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","other":"Ghost"}]}]})", "field \"other\": unknown reference \"Ghost\""},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","peer":"Y"}]},{"name":"Y"}]})", "field \"peer\": object \"Y\" has no Probe"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","copy":"Missing"}]}]})", "field \"copy\": unknown template \"Missing\""},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","onMark":[{"target":"X","component":"Probe","action":"Fly"}]}]}]})", "no action \"Fly\" on Probe"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","onMark":[{"target":"X","component":"Probe","action":"Mark","arg":3}]}]}]})", "action \"Mark\" takes a text"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","tint":"red"}]}]})", "field \"tint\": expected a colour"},
        {R"({"objects":[{"name":"X","positon":[1,2]}]})", "object \"X\", field \"positon\": unknown key"},
        {R"({"objects":[{"name":"X","components":[{"type":"Probe","other":"D"}]},{"name":"D"},{"name":"D"}]})", "ambiguous"},
        {R"({"objects":[{"name":"X")", "not valid JSON"},
    };
    for (const auto& c : cases) {
        assets.Write("scenes/Second.json", c.scene);
        auto& e = MakeEngine();
        // Each case has a fresh engine with First loaded, the scene that must still be active
        // after the refusal.
        ASSERT_TRUE(e.LoadSceneNow("First"));
        Journal().clear();
        EXPECT_FALSE(e.LoadSceneNow("Second")) << c.scene;
        EXPECT_EQ(e.ActiveScene().Name(), "First");
        // First has no components and the journal was just cleared, so a line here could only come
        // from the refused scene: its data must be checked in full before anything wakes.
        EXPECT_TRUE(Journal().empty()) << "no hook runs for a refused scene: " << c.scene;
        const std::string last = e.GetLog().Entries().back().text;
        EXPECT_NE(last.find(c.expected), std::string::npos) << last;
        EXPECT_NE(last.find("scenes/Second.json"), std::string::npos) << last;
    }
}

TEST_F(SceneTest, SceneNamesFromOutsideNeverLeaveTheScenesFolder) {
    auto& e = MakeEngine();
    // build.json does exist one level above the scenes folder, so this must fail because of the
    // path and not for want of a file. The template name below points at an existing file in the
    // same way.
    EXPECT_FALSE(e.LoadSceneNow("../build"));
    EXPECT_FALSE(e.LoadSceneNow(""));
    EXPECT_FALSE(e.LoadSceneNow(7)) << "no such build index";
    EXPECT_EQ(e.Instantiate("../scenes/First", {}), nullptr);
}

TEST_F(SceneTest, ComponentsAddedAtRunTimeWakeAtOnceAndStartNextFrame) {
    auto& e = MakeEngine();
    auto* o = e.CreateObject("live");
    auto* p = o->AddComponent<Probe>();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Awake", "probe.OnEnable"}));
    p->SetEnabled(false);
    Frames(1);
    // Nothing was added after OnDisable although a frame ran. Start is held back, not lost: it
    // comes in the first frame after the component is on again.
    EXPECT_EQ(Journal().back(), "probe.OnDisable") << "a disabled component does not start";
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Journal().back(), "probe.Start");
}

TEST_F(SceneTest, ParentedTransformsCompose) {
    auto& e = MakeEngine();
    auto* parent = e.CreateObject("parent");
    parent->GetTransform().SetLocalPosition({1, 1, 0});
    parent->GetTransform().SetLocalScale({2, 2, 1});
    auto* child = e.CreateObject("child", parent);
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: x is
    // 1 + 2 * 1 = 3, y is 1 + 2 * 0 = 1.
    EXPECT_EQ(child->GetTransform().Position(), (Vec3{3, 1, 0}));
    // Leaving the parent rewrites the local position, from (1, 0, 0) to (3, 1, 0), so that the
    // object does not jump.
    child->GetTransform().SetParent(nullptr);
    EXPECT_EQ(child->GetTransform().Position(), (Vec3{3, 1, 0})) << "world position stays";
}

TEST_F(SceneTest, ComponentsInChildrenComeInHierarchyOrderAndSkipSwitchedOffBranches) {
    auto& e = MakeEngine();
    GameObject* root = e.CreateObject("root");
    GameObject* a = e.CreateObject("a", root);
    GameObject* a1 = e.CreateObject("a1", a);
    GameObject* off = e.CreateObject("off", root);
    GameObject* below = e.CreateObject("below", off);
    GameObject* b = e.CreateObject("b", root);
    for (GameObject* o : {root, a, a1, off, below, b}) o->AddComponent<Probe>()->label = o->Name();
    // below keeps its own switch on but is inactive through its parent, so the plain search must
    // leave out both.
    off->SetActive(false);
    auto labels = [](const std::vector<Probe*>& found) {
        std::vector<std::string> out;
        for (const Probe* p : found) out.push_back(p->label);
        return out;
    };
    // Depth first: a1 comes directly after a, before root's next child.
    EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>()), (std::vector<std::string>{"root", "a", "a1", "b"}));
    // With true, inactive objects are included at their place in the hierarchy.
    EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>(true)),
              (std::vector<std::string>{"root", "a", "a1", "off", "below", "b"}));
    EXPECT_TRUE(below->GetComponentsInChildren<Probe>().empty()) << "a root switched off from above finds nothing";
}
