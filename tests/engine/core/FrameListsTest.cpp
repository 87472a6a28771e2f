// The frame updates only what takes part, from lists kept as objects and components change, and
// keeps each object's activity instead of walking its parents. These tests hold both to what a
// walk of the whole scene would find.

#include <gtest/gtest.h>

#include <random>

#include "CoreFixture.h"
#include "engine/core/Camera.h"
#include "engine/runtime/TemplatePool.h"

using namespace engine;
using probe::Probe;

namespace {

// What ActiveInHierarchy meant before it was kept: the object and every parent switched on.
bool ActiveByWalk(const GameObject& o) {
    // Starts at the object itself, so its own switch counts as well as those above it.
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        if (!t->GetGameObject().ActiveSelf()) return false;
    }
    return true;
}

// The updates a walk of both scenes would make: persistent scene first, objects in their
// scene's order, components in the order they were added.
std::vector<std::string> UpdatesByWalk(EngineCore& e) {
    std::vector<std::string> out;
    for (Scene* scene : {&e.PersistentScene(), &e.ActiveScene()}) {
        for (const auto& o : scene->Objects()) {
            // A destroyed object may still stand in the scene's list, yet it must not count as one
            // that updates.
            if (o->IsDestroyed() || !ActiveByWalk(*o)) continue;
            for (const auto& c : o->Components()) {
                // Only Probes write the update lines compared here, so other components are left
                // out of the expected list.
                auto* p = dynamic_cast<Probe*>(c.get());
                if (p && p->IsEnabled()) out.push_back(p->label + ".Update");
            }
        }
    }
    return out;
}

// The journal also holds other lines, such as ".Start"; the order of the updates among themselves
// is kept.
std::vector<std::string> UpdatesIn(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const auto& line : journal) {
        if (line.ends_with(".Update")) out.push_back(line);
    }
    return out;
}

}  // namespace

class FrameListsTest : public CoreFixture {
protected:
    // Labels count up over the whole test, whatever object the probe goes to, so the names the
    // tests expect depend on the order of the AddProbe calls.
    Probe* AddProbe(GameObject& o) {
        auto* p = o.AddComponent<Probe>();
        p->label = "p" + std::to_string(m_next++);
        p->logUpdates = true;
        return p;
    }
    // The test framework builds a new fixture for each test, so the labels start at p0 every time.
    int m_next = 0;
};

TEST_F(FrameListsTest, RandomChangesUpdateWhatAWalkOfTheScenesWouldInItsOrder) {
    auto& e = MakeEngine();
    // The fixed seed repeats the same changes on each run with one standard library, so a failing
    // round can be found again.
    std::mt19937 random(7);
    // Gives 0 to n - 1, so n must not be 0.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<Ref<GameObject>> objects;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = e.CreateObject("o" + std::to_string(i));
        AddProbe(*o);
        objects.emplace_back(o);
    }
    for (int round = 0; round < 400; ++round) {
        // References to objects that are gone test false; they have to leave the list before pick
        // can choose one and Get would give null.
        std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
        // Several changes pile up before each frame, so the lists must also cope with
        // combinations, such as an object moved and switched off at once.
        for (int change = 0; change < 3; ++change) {
            GameObject* o = objects[pick(objects.size())].Get();
            // This may be the same object as o, or one below it, so the SetParent case also asks
            // for parents that would close a loop.
            GameObject* other = objects[pick(objects.size())].Get();
            switch (pick(8)) {
                // Two of the eight draws share this branch, so switching objects comes up twice as
                // often as each other change.
                case 0:
                case 1:
                    o->SetActive(!o->ActiveSelf());
                    break;
                case 2:
                    // One time in four the object becomes a root again; otherwise it goes under
                    // the other object.
                    o->GetTransform().SetParent(pick(4) == 0 ? nullptr : &other->GetTransform());
                    break;
                case 3:
                    // An object can hold several probes, as case 6 adds more, and one of them is
                    // picked by chance.
                    if (auto probes = o->GetComponents<Probe>(); !probes.empty()) {
                        Probe* p = probes[pick(probes.size())];
                        p->SetEnabled(!p->IsEnabled());
                    }
                    break;
                case 4:
                    // Held back at six references or fewer, since pick needs objects left to
                    // choose from.
                    if (objects.size() > 6) e.Destroy(o);
                    break;
                case 5: {
                    // About half of the new objects start as children of o and the rest as roots.
                    GameObject* made = e.CreateObject("n" + std::to_string(round), pick(2) ? o : nullptr);
                    AddProbe(*made);
                    objects.emplace_back(made);
                    break;
                }
                case 6:
                    AddProbe(*o);
                    break;
                case 7:
                    // Only a root is handed over, and just one time in four, so that objects do
                    // not all drift into the persistent scene early in the run.
                    if (!o->GetTransform().Parent() && pick(4) == 0) e.DontDestroyOnLoad(o);
                    break;
            }
        }
        // Checks the kept activity before the frame runs, so a wrong flag is reported by itself
        // and not only as a wrong update.
        for (const auto& r : objects) {
            ASSERT_EQ(r->ActiveInHierarchy(), ActiveByWalk(*r)) << "round " << round << ", " << r->Name();
        }
        // The walk has to come before Frames, which may remove objects and start others; the
        // cleared journal then holds this one frame alone.
        const auto expected = UpdatesByWalk(e);
        Journal().clear();
        Frames(1);
        ASSERT_EQ(UpdatesIn(Journal()), expected) << "round " << round;
    }
}

TEST_F(FrameListsTest, ChangesDuringTheWalkTakeEffectAsTheyWouldInAWalkOfTheScene) {
    auto& e = MakeEngine();
    GameObject* first = e.CreateObject("first");
    GameObject* second = e.CreateObject("second");
    GameObject* third = e.CreateObject("third");
    // By order of adding, p0 sits on first, p1 and p2 on second, and p3 on third.
    AddProbe(*first);
    Probe* secondProbe = AddProbe(*second);
    Probe* secondLater = AddProbe(*second);
    AddProbe(*third);
    Frames(1);

    struct Switcher : Component {
        std::function<void()> act;
        void Update() override {
            // exchange empties act before the action runs, so each action happens in one update
            // only.
            if (act) std::exchange(act, nullptr)();
        }
    };
    // Switched off by an update ahead of it: skipped this frame, its later components too.
    auto* early = first->AddComponent<Switcher>();
    Frames(1);
    early->act = [&] { second->SetActive(false); };
    Journal().clear();
    Frames(1);
    // p1 and p2 are both missing, though second was still on when the frame began.
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p3.Update"}));

    // Switched on again by an update ahead of it: updated in the same frame.
    early->act = [&] { second->SetActive(true); };
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update", "p2.Update", "p3.Update"}));

    // A component switched on behind the walk waits for the next frame.
    auto* late = third->AddComponent<Switcher>();
    Frames(1);
    secondProbe->SetEnabled(false);
    late->act = [&] { secondProbe->SetEnabled(true); };
    Journal().clear();
    Frames(1);
    // p1 was off when the walk came by, and switching it on later in the frame does not bring the
    // walk back.
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p2.Update", "p3.Update"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update", "p2.Update", "p3.Update"}));

    // One that switches itself off and on in its own update is not updated twice; one already
    // updated in this frame and switched off is skipped from the next.
    late->act = [&] {
        late->SetEnabled(false);
        late->SetEnabled(true);
        // This is p2, which comes ahead of late in the walk: it is still in this frame's list and
        // missing from the next one's.
        secondLater->SetEnabled(false);
    };
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update", "p2.Update", "p3.Update"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update", "p3.Update"}));
}

TEST_F(FrameListsTest, OnlyLiveComponentsWithAnUpdateOfTheirOwnAreListed) {
    auto& e = MakeEngine();
    // Has no Update of its own, so the base class's empty one is what gets called.
    struct Still : Component {};
    GameObject* o = e.CreateObject("o");
    o->AddComponent<Still>();
    AddProbe(*o);
    GameObject* off = e.CreateObject("off");
    AddProbe(*off);
    off->SetActive(false);
    // The two are Still and the probe on o; the probe on off is not listed because its object is
    // switched off.
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 2u) << "Still is listed until its first update";
    Frames(1);
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 1u) << "the base Update takes Still out";
    off->SetActive(true);
    // Switching the object on lists its probe at once, without waiting for a frame.
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 2u);
    e.Destroy(off);
    Frames(1);
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 1u);
}

TEST_F(FrameListsTest, KeptAndPrewarmedCopiesAreInNoList) {
    assets.Write("templates/Piece.json", R"({"name":"Piece","components":[{"type":"SpriteRenderer"}],
        "children":[{"name":"Glow","components":[{"type":"ParticleEmitter"}]}]})");
    auto& e = MakeEngine();
    e.Pool().Prewarm("Piece", 50);
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 0u);
    GameObject* piece = e.Instantiate("Piece", {});
    ASSERT_NE(piece, nullptr);
    // Only more than zero is asked, so the test does not depend on how many of the piece's
    // components update.
    const std::size_t live = e.ActiveScene().Updates().Size();
    EXPECT_GT(live, 0u) << "the glow's emitter updates";
    e.Destroy(piece);
    Frames(1);
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 0u);
    // With the piece destroyed the pool holds 50 copies, as many as were prewarmed.
    EXPECT_EQ(e.Pool().KeptCount("Piece"), 50u);
}

TEST_F(FrameListsTest, AComponentSwitchedOffBeforeItsFirstFrameStartsInTheFrameItIsBackOn) {
    auto& e = MakeEngine();
    GameObject* o = e.CreateObject("o");
    Probe* p = AddProbe(*o);
    p->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p0.Start"), 0);
    // On and off again between two frames: still not started.
    p->SetEnabled(true);
    p->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p0.Start"), 0);
    // Now the other way round: the component is on while its object is off, which must hold Start
    // back just the same.
    o->SetActive(false);
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p0.Start"), 0) << "its object is off";
    Journal().clear();
    o->SetActive(true);
    Frames(1);
    // Start and the first Update fall in the same frame, the first one with both object and
    // component on.
    EXPECT_EQ(UpdatesIn(Journal()), std::vector<std::string>{"p0.Update"});
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p0.Start"), 1);
    Frames(2);
    // The journal has not been cleared since Start ran, so a count of 1 means it did not run a
    // second time.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "p0.Start"), 1);
}

TEST_F(FrameListsTest, TheMainCameraFollowsEveryChangeToTheCameras) {
    auto& e = MakeEngine();
    EXPECT_EQ(e.MainCamera(), nullptr);
    GameObject* a = e.CreateObject("a");
    auto* first = a->AddComponent<Camera>();
    EXPECT_EQ(e.MainCamera(), first);
    GameObject* b = e.CreateObject("b");
    auto* second = b->AddComponent<Camera>();
    EXPECT_EQ(e.MainCamera(), first) << "the first in the scene's order";
    first->SetEnabled(false);
    EXPECT_EQ(e.MainCamera(), second);
    first->SetEnabled(true);
    GameObject* parent = e.CreateObject("parent");
    // The parent is made after b, yet a must still come before b in the search once the parent is
    // on.
    a->GetTransform().SetParent(&parent->GetTransform());
    parent->SetActive(false);
    EXPECT_EQ(e.MainCamera(), second) << "its parent is off";
    parent->SetActive(true);
    EXPECT_EQ(e.MainCamera(), first);
    e.Destroy(a);
    Frames(1);
    EXPECT_EQ(e.MainCamera(), second);
    // Only the component is destroyed this time; b lives on without a camera.
    e.Destroy(second);
    Frames(1);
    EXPECT_EQ(e.MainCamera(), nullptr);
}

TEST_F(FrameListsTest, AComponentThatWantsNoUpdatesLeavesTheListAndComesBackAtItsPlace) {
    struct Resting : Probe {
        // The flag is turned round: resting means wanting no updates.
        void Rest(bool resting) { SetWantsUpdate(!resting); }
    };
    auto& e = MakeEngine();
    AddProbe(*e.CreateObject("a"));
    GameObject* b = e.CreateObject("b");
    auto* resting = b->AddComponent<Resting>();
    resting->label = "rest";
    resting->logUpdates = true;
    AddProbe(*e.CreateObject("c"));
    Frames(1);
    resting->Rest(true);
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update"}));
    // Checked besides the journal, since a component merely skipped in the walk would still count
    // in the list.
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 2u);
    // Wanting updates again while switched off lists it only once it is back on.
    b->SetActive(false);
    resting->Rest(false);
    EXPECT_EQ(e.ActiveScene().Updates().Size(), 2u);
    b->SetActive(true);
    Journal().clear();
    Frames(1);
    // It comes back between a's probe and c's, not at the end of the list.
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "rest.Update", "p1.Update"}));
}

TEST_F(FrameListsTest, AKeyAidUpdatesOnlyInFramesWithAKeyDownAndInItsPlace) {
    struct KeyAid : Probe {
        // Set in the constructor, so it holds before the component first joins a list.
        KeyAid() { SetUpdatesOnKeyFramesOnly(); }
    };
    auto& e = MakeEngine();
    AddProbe(*e.CreateObject("a"));
    auto* aid = e.CreateObject("b")->AddComponent<KeyAid>();
    aid->label = "aid";
    aid->logUpdates = true;
    AddProbe(*e.CreateObject("c"));
    Frames(2);
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update"}));
    e.GetInput().Queue({.type = InputEvent::Type::Key, .pointer = {}, .key = Key::Right});
    Journal().clear();
    // The second frame has no key, so the aid must be missing from it: one key press wakes it for
    // one frame.
    Frames(2);
    EXPECT_EQ(UpdatesIn(Journal()),
              (std::vector<std::string>{"p0.Update", "aid.Update", "p1.Update", "p0.Update", "p1.Update"}));
    // So do a back request and the app going out of sight (it may need to pause), not its return.
    for (const auto& [type, wakes] : {std::pair{InputEvent::Type::Back, true}, std::pair{InputEvent::Type::Hidden, true},
                                     std::pair{InputEvent::Type::Shown, false}}) {
        e.GetInput().Queue({.type = type, .pointer = {}});
        Journal().clear();
        Frames(1);
        // Three updates mean the aid ran along with the two probes, two that it slept.
        EXPECT_EQ(UpdatesIn(Journal()).size(), wakes ? 3u : 2u) << static_cast<int>(type);
    }
    // Switched off and on again between two frames with keys: still only those frames.
    aid->GetGameObject().SetActive(false);
    aid->GetGameObject().SetActive(true);
    Journal().clear();
    Frames(1);
    EXPECT_EQ(UpdatesIn(Journal()), (std::vector<std::string>{"p0.Update", "p1.Update"}));
}
