// The template pool: a destroyed copy of a template comes back from the next Instantiate, and
// nothing anyone can observe tells it from a new copy.

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/runtime/TemplatePool.h"

using namespace engine;

namespace {

// A component the pool may keep: plain fields and one piece of state of its own.
class Keepable : public Component {
public:
    // The label heads each journal entry, so the journal shows whose hook ran. It is a template
    // field as well: a Red copy writes "red.Awake", not "keep.Awake", because its fields are set
    // before it wakes.
    std::string label = "keep";
    int value = 7;
    int updates = 0;  // not a field: ResetForReuse puts it back

    void Awake() override { probe::Journal().push_back(label + ".Awake"); }
    void OnEnable() override { probe::Journal().push_back(label + ".OnEnable"); }
    void Start() override { probe::Journal().push_back(label + ".Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { probe::Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override { probe::Journal().push_back(label + ".OnDestroy"); }
    bool IsReusable() const override { return true; }
    void ResetForReuse() override { updates = 0; }

    // Never returns by itself: it writes one entry, then waits for the next frame, and so has to
    // be stopped from outside. A Tick entry after the copy is reused would betray a routine that
    // outlived the first life.
    Routine Tick() {
        for (;;) {
            probe::Journal().push_back(label + ".Tick");
            co_await NextFrame{};
        }
    }
};

// A component that refers to objects of its own copy, as a piece refers to its glow.
class Pointing : public Keepable {
public:
    Ref<GameObject> glow;
    Ref<Keepable> glowKeep;
    std::vector<Ref<GameObject>> all;
    bool IsReusable() const override { return true; }
};

// Plain fields with state of the class's own between them, and a field of a registered base.
class Spaced : public Keepable {
public:
    int first = 1;
    // Lies between two registered fields, so a reset that copied the whole stretch from first to
    // second in one go would overwrite it and fail the last check of the Spaced test.
    int own = 0;  // not a field, and left alone by ResetForReuse
    float second = 2;
    Color tint{1, 1, 1, 1};
    bool IsReusable() const override { return true; }
};

}  // namespace

class TemplatePoolTest : public CoreFixture {
protected:
    Engine& Make() {
        // Red and Blue both hold exactly one Keepable and no children, and they share kept copies
        // although name, scale and field values differ. Changing the component list of just one of
        // them would break the tests that rely on the sharing.
        assets.Write("templates/Red.json",
                     R"({"name":"Red","tag":"Piece","components":[{"type":"Keepable","label":"red","value":1}]})");
        assets.Write(
            "templates/Blue.json",
            R"({"name":"Blue","tag":"Piece","scale":[2,2,1],"components":[{"type":"Keepable","label":"blue"}]})");
        assets.Write("templates/Probed.json", R"({"name":"Probed","components":[{"type":"Probe","label":"p"}]})");
        assets.Write("templates/Spaced.json", R"({"name":"Spaced","components":[
            {"type":"Spaced","label":"s","value":3,"first":10,"second":20,"tint":"#FF000080"}]})");
        // The names in glow, glowKeep and all stand for children of this same template. Ring
        // starts inactive and Glow sits at y 1, so a test can change both and see whether they
        // return.
        assets.Write("templates/Lit.json", R"({"name":"Lit","components":[
            {"type":"Pointing","label":"lit","glow":"Glow","glowKeep":"Glow","all":["Glow","Ring"]}],
            "children":[{"name":"Glow","position":[0,1,0],"components":[{"type":"Keepable","label":"glow"}]},
                        {"name":"Ring","active":false,"components":[{"type":"Keepable","label":"ring"}]}]})");
        Engine& e = MakeEngine();
        // Keepable has to be registered before Spaced, whose Base call looks it up by name to take
        // over label and value.
        e.Registry().Add<Keepable>("Keepable").Field("label", &Keepable::label).Field("value", &Keepable::value);
        e.Registry()
            .Add<Pointing>("Pointing")
            .Field("label", &Pointing::label)
            .Field("glow", &Pointing::glow)
            .Field("glowKeep", &Pointing::glowKeep)
            .Field("all", &Pointing::all);
        e.Registry()
            .Add<Spaced>("Spaced")
            .Base(e.Registry().Get("Keepable"))
            .Field("first", &Spaced::first)
            .Field("second", &Spaced::second)
            .Field("tint", &Spaced::tint);
        return e;
    }
};

TEST_F(TemplatePoolTest, ADestroyedCopyComesBackAsANewOne) {
    Engine& e = Make();
    GameObject* first = e.Instantiate("Red", {1, 2, 0});
    auto* keep = first->GetComponent<Keepable>();
    Frames(3);
    keep->value = 99;
    first->SetName("renamed");
    first->GetTransform().SetLocalRotation(45);
    keep->StartRoutine(keep->Tick());
    // The call is due after 30 frames of a sixtieth of a second, but the object goes in the very
    // next one. The 40 frames at the end of the test run past that moment, so a call that survived
    // would show in the journal.
    keep->Invoke([] { probe::Journal().push_back("late call"); }, 0.5f);
    const Ref<GameObject> oldObject(first);
    const Ref<Keepable> oldKeep(keep);

    Journal().clear();
    e.Destroy(first);
    EXPECT_TRUE(oldKeep) << "readable until the end of the frame";
    Frames(1);
    // The destruction takes effect at the end of the frame: the routine still gets its turn, then
    // the object is disabled and destroyed, in that order.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"red.Tick", "red.OnDisable", "red.OnDestroy"}));
    EXPECT_FALSE(oldObject) << "every Ref reads as empty, as after a deletion";
    EXPECT_FALSE(oldKeep);
    EXPECT_EQ(e.Pool().KeptCount(), 1u);
    EXPECT_EQ(e.FindWithTag("Piece"), nullptr) << "a kept copy belongs to no scene";

    Journal().clear();
    GameObject* again = e.Instantiate("Red", {3, 4, 0});
    EXPECT_EQ(again, first) << "the kept copy";
    EXPECT_EQ(e.Pool().KeptCount(), 0u);
    // The object is back at the same address, so a Ref that compared addresses alone would come
    // alive again here and lead its holder to another life's object.
    EXPECT_FALSE(oldKeep) << "old Refs stay empty";
    EXPECT_EQ(Ref<GameObject>(again).Get(), again);
    auto* fresh = again->GetComponent<Keepable>();
    EXPECT_EQ(fresh->value, 1) << "the template's value";
    EXPECT_EQ(fresh->updates, 0);
    EXPECT_EQ(again->Name(), "Red");
    EXPECT_EQ(again->Tag(), "Piece");
    EXPECT_FLOAT_EQ(again->GetTransform().LocalRotation(), 0);
    EXPECT_FLOAT_EQ(again->GetTransform().Position().x, 3);
    EXPECT_EQ(e.FindWithTag("Piece"), again);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"red.Awake", "red.OnEnable"}));
    Frames(40);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"red.Awake", "red.OnEnable", "red.Start"}))
        << "its old routine and delayed call are gone";
    // A count left over from the first life would come on top of these 40.
    EXPECT_EQ(fresh->updates, 40);
}

TEST_F(TemplatePoolTest, ACopyWithChildrenComesBackWholeItsReferencesToItsOwnObjects) {
    Engine& e = Make();
    Journal().clear();
    GameObject* first = e.Instantiate("Lit", {});
    const std::vector<std::string> newWakes = Journal();
    Frames(1);
    Journal().clear();
    ASSERT_EQ(first->GetTransform().Children().size(), 2u);
    GameObject* glow = &first->GetTransform().Children()[0]->GetGameObject();
    GameObject* ring = &first->GetTransform().Children()[1]->GetGameObject();
    // Both children are taken away from what the template says: Ring is switched on, and Glow goes
    // from y 1 to y 5. The checks after the reuse look for both changes to be undone.
    ring->SetActive(true);
    glow->GetTransform().SetLocalPosition({5, 5, 0});
    const Ref<GameObject> oldGlow(glow);
    e.Destroy(first);
    Frames(1);
    EXPECT_FALSE(oldGlow);
    EXPECT_EQ(e.Pool().KeptCount(), 1u) << "the copy is kept whole, as one";

    Journal().clear();
    GameObject* again = e.Instantiate("Lit", {});
    // This must hold before the checks below: glow and ring are raw pointers from the first life,
    // and they can be read again only because the same copy was handed out.
    ASSERT_EQ(again, first);
    EXPECT_EQ(Journal(), newWakes) << "its objects wake in the order of a new copy's";
    ASSERT_EQ(again->GetTransform().Children().size(), 2u);
    EXPECT_EQ(&again->GetTransform().Children()[0]->GetGameObject(), glow);
    EXPECT_FALSE(ring->ActiveSelf()) << "the template's activity";
    EXPECT_FLOAT_EQ(glow->GetTransform().LocalPosition().y, 1);
    auto* pointing = again->GetComponent<Pointing>();
    EXPECT_EQ(pointing->glow.Get(), glow) << "its own child, not the template's";
    EXPECT_EQ(pointing->glowKeep.Get(), glow->GetComponent<Keepable>());
    ASSERT_EQ(pointing->all.size(), 2u);
    EXPECT_EQ(pointing->all[1].Get(), ring);
    EXPECT_EQ(&glow->GetScene(), &e.ActiveScene());
    EXPECT_EQ(e.Find("Glow"), glow);
}

TEST_F(TemplatePoolTest, TemplatesOfTheSameComponentsShareKeptCopiesEachResetToItsOwn) {
    Engine& e = Make();
    GameObject* red = e.Instantiate("Red", {});
    Frames(1);
    e.Destroy(red);
    Frames(1);
    GameObject* blue = e.Instantiate("Blue", {});
    EXPECT_EQ(blue, red);
    EXPECT_EQ(blue->Name(), "Blue");
    EXPECT_EQ(blue->GetComponent<Keepable>()->label, "blue");
    // The kept copy held Red's value of 1, and Blue's JSON does not mention value. Writing only
    // the fields it names would leave the 1, so the reset has to reach the unnamed ones too.
    EXPECT_EQ(blue->GetComponent<Keepable>()->value, 7) << "the code default the Blue template leaves";
    EXPECT_FLOAT_EQ(blue->GetTransform().LocalScale().x, 2);
}

TEST_F(TemplatePoolTest, OnlyCopiesThatCanBePutBackExactlyAreKept) {
    Engine& e = Make();
    struct Case {
        const char* what;
        std::function<GameObject*()> make;
    };
    const std::vector<Case> cases = {
        {"a component that does not say how to reset", [&] { return e.Instantiate("Probed", {}); }},
        {"a copy that was given a child",
         [&] {
             GameObject* o = e.Instantiate("Red", {});
             e.CreateObject("child", o);
             return o;
         }},
        {"a copy that was given a component",
         [&] {
             // Keepable itself is reusable, so what keeps this copy out is the extra component,
             // not its type.
             GameObject* o = e.Instantiate("Red", {});
             o->AddComponent<Keepable>();
             return o;
         }},
        {"an object not made from a template",
         [&] {
             GameObject* o = e.CreateObject("plain");
             o->AddComponent<Keepable>();
             return o;
         }},
    };
    // One engine serves all the cases, so a zero count also says that nothing was left over from
    // the case before. The empty Ref shows that a copy the pool refuses is still destroyed.
    for (const Case& c : cases) {
        GameObject* o = c.make();
        const Ref<GameObject> ref(o);
        Frames(1);
        e.Destroy(o);
        Frames(1);
        EXPECT_FALSE(ref) << c.what;
        EXPECT_EQ(e.Pool().KeptCount(), 0u) << c.what;
    }
}

TEST_F(TemplatePoolTest, CopiesGoneWithTheirSceneServeTheNextOne) {
    Engine& e = Make();
    ASSERT_TRUE(e.LoadSceneNow("First"));
    for (int i = 0; i < 3; ++i) e.Instantiate("Red", {});
    Frames(1);
    // Loading Second moves First's three Red copies into the pool without a Destroy call on them.
    // The Blue copy then uses one, which leaves 3 - 1 = 2.
    ASSERT_TRUE(e.LoadSceneNow("Second"));
    EXPECT_EQ(e.Pool().KeptCount(), 3u);
    GameObject* o = e.Instantiate("Blue", {});
    EXPECT_EQ(&o->GetScene(), &e.ActiveScene());
    EXPECT_EQ(e.Pool().KeptCount(), 2u);
}

TEST_F(TemplatePoolTest, PlainFieldsComeBackWithoutTouchingTheStateBetweenThem) {
    Engine& e = Make();
    GameObject* o = e.Instantiate("Spaced", {});
    auto* spaced = o->GetComponent<Spaced>();
    Frames(1);
    spaced->label = "changed";
    spaced->value = -1;
    spaced->first = -2;
    spaced->own = 42;
    spaced->second = -3;
    spaced->tint = {0, 0, 0, 0};
    e.Destroy(o);
    Frames(1);
    ASSERT_EQ(e.Instantiate("Spaced", {}), o);
    EXPECT_EQ(spaced->label, "s");
    EXPECT_EQ(spaced->value, 3) << "a field taken over from the base";
    EXPECT_EQ(spaced->first, 10);
    EXPECT_FLOAT_EQ(spaced->second, 20);
    EXPECT_FLOAT_EQ(spaced->tint.r, 1);
    // The last two digits of #FF000080 are hexadecimal 80, which is 128 out of 255; the leading FF
    // gives red 1.
    EXPECT_FLOAT_EQ(spaced->tint.a, 128.0f / 255.0f);
    EXPECT_EQ(spaced->own, 42) << "what lies between fields is the class's to reset";
}

TEST_F(TemplatePoolTest, PrewarmedCopiesAreNeverWokenUntilHandedOutAsNewOnes) {
    Engine& e = Make();
    Journal().clear();
    // Prewarm asks for a total, not for that many more: Red gets 3, and Blue's request for 2 finds
    // those 3 and adds none.
    e.Pool().Prewarm("Red", 3);
    e.Pool().Prewarm("Blue", 2);
    EXPECT_EQ(e.Pool().KeptCount("Red"), 3u) << "Blue shares Red's kept copies, which are enough";
    EXPECT_TRUE(Journal().empty()) << "built, never woken";
    EXPECT_EQ(e.FindWithTag("Piece"), nullptr);

    GameObject* blue = e.Instantiate("Blue", {1, 0, 0});
    EXPECT_EQ(e.Pool().KeptCount("Blue"), 2u);
    EXPECT_EQ(blue->GetComponent<Keepable>()->label, "blue");
    EXPECT_EQ(e.FindWithTag("Piece"), blue);
    Frames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"blue.Awake", "blue.OnEnable", "blue.Start"}));

    e.Pool().Prewarm("Probed", 2);
    e.Pool().Prewarm("Missing", 2);
    EXPECT_EQ(e.Pool().KeptCount("Probed"), 0u) << "copies that cannot be put back are not made";
    EXPECT_EQ(e.Pool().KeptCount(), 2u);
}

TEST_F(TemplatePoolTest, UnderAddressSanitizerAPointerKeptPastTheDestructionIsCaught) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a kept copy is poisoned only under AddressSanitizer";
#else
    Engine& e = Make();
    GameObject* o = e.Instantiate("Red", {});
    Keepable* keep = o->GetComponent<Keepable>();
    Frames(1);
    e.Destroy(o);
    Frames(1);
    ASSERT_EQ(e.Pool().KeptCount(), 1u);
    // The bad read happens in the child process that the death test starts, so this one goes on
    // and can hand the copy out again. volatile keeps the compiler from dropping a read whose
    // value goes unused.
    EXPECT_DEATH(
        {
            volatile int value = keep->value;
            (void)value;
        },
        "use-after-poison");
    GameObject* again = e.Instantiate("Red", {});
    ASSERT_EQ(again, o);
    EXPECT_EQ(keep->value, 1) << "handed out, it is readable again";
#endif
}
