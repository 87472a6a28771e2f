/*
 * Starts coroutines on components and steps the engine a counted number of frames to see when each
 * resumes and what ends it. The routines report through references and pointers to the test's
 * locals, so those must outlive them. At 60 frames a second a wait of 0.5 s is 30 frames and one
 * of 0.25 s is 15, which is where the frame counts come from.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"

using namespace engine;

namespace {

// As a local of a coroutine it is destroyed with the coroutine's frame, so the flag shows that a
// routine was really torn down, even one that never reached its end.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Routine Steps(std::vector<std::string>& out, std::int64_t* frameOfWake, const Time& time) {
    out.push_back("first");
    co_await WaitForSeconds{0.5};
    *frameOfWake = time.FrameCount();
    out.push_back("after wait");
}

Routine Child(std::vector<std::string>& out) {
    out.push_back("child begins");
    co_await NextFrame{};
    co_await NextFrame{};
    out.push_back("child ends");
}

Routine Parent(std::vector<std::string>& out) {
    out.push_back("parent begins");
    co_await Child(out);
    out.push_back("parent resumes");
}

Routine Forever(int& ticks, bool* destroyed) {
    Sentinel s{destroyed};
    for (;;) {
        // Counted before the wait, so the first tick falls inside StartRoutine: after n frames the
        // count is n + 1.
        ++ticks;
        co_await NextFrame{};
    }
}

}  // namespace

class RoutineTest : public CoreFixture {};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndHalfSecondWaitEndsOnThirtiethFrame) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    std::vector<std::string> out;
    std::int64_t wokeAt = -1;
    const auto startFrame = e.GetTime().FrameCount();
    auto h = c->StartRoutine(Steps(out, &wokeAt, e.GetTime()));
    EXPECT_EQ(out, std::vector<std::string>{"first"});
    Frames(29);
    EXPECT_EQ(out.size(), 1u) << "not before the 30th frame";
    Frames(1);
    // 0.5 s divided by 1/60 s is 30 frames, counted from the frame number read just before the
    // start.
    EXPECT_EQ(wokeAt - startFrame, 30);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, AwaitedRoutineStartsAtOnceAndWaiterResumesWhenItEnds) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    std::vector<std::string> out;
    c->StartRoutine(Parent(out));
    EXPECT_EQ(out, (std::vector<std::string>{"parent begins", "child begins"}));
    // The child waits for two frames: this one ends its first wait, the next its second.
    Frames(1);
    EXPECT_EQ(out.size(), 2u);
    Frames(1);
    EXPECT_EQ(out, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent resumes"}))
        << "the waiter resumes in the same frame the child ends";
}

TEST_F(RoutineTest, StopByNameAndByHandle) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    int a = 0, b = 0;
    bool aGone = false, bGone = false;
    c->StartRoutine(Forever(a, &aGone), "spin");
    auto hb = c->StartRoutine(Forever(b, &bGone));
    Frames(2);
    c->StopRoutine("spin");
    // Asked without a frame in between: StopRoutine destroys the coroutine before it returns.
    EXPECT_TRUE(aGone);
    c->StopRoutine(hb);
    EXPECT_TRUE(bGone);
    Frames(3);
    // One tick at the start and one for each of the first two frames; the three frames after the
    // stop add none.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
}

TEST_F(RoutineTest, RoutineEndsWithItsObjectAndWhenItsObjectIsSwitchedOff) {
    auto& e = MakeEngine();
    auto* parent = e.CreateObject("parent");
    auto* child = e.CreateObject("child", parent);
    int destroyedTicks = 0, offTicks = 0;
    bool destroyedGone = false, offGone = false;
    e.CreateObject("doomed")->AddComponent<Component>()->StartRoutine(Forever(destroyedTicks, &destroyedGone));
    child->AddComponent<Component>()->StartRoutine(Forever(offTicks, &offGone));
    e.Destroy(e.Find("doomed"));
    parent->SetActive(false);
    EXPECT_TRUE(offGone) << "switching off a parent stops routines below it";
    // Unlike switching off, Destroy takes effect at the end of the frame, so the doomed routine is
    // checked only after this step.
    Frames(1);
    EXPECT_TRUE(destroyedGone);
    parent->SetActive(true);
    Frames(2);
    EXPECT_EQ(offTicks, 1) << "reactivation does not restart it";
    EXPECT_EQ(e.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, UntilAndRealTimeWaits) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    bool open = false;
    int phase = 0;
    // The state comes in as parameters, which the coroutine's frame keeps. Captures of the outer
    // lambda would live in the closure and last only as long as it does.
    auto body = [](bool& open, int& phase) -> Routine {
        co_await WaitUntil{[&open] { return open; }};
        phase = 1;
        co_await WaitForRealSeconds{0.25};
        phase = 2;
    };
    c->StartRoutine(body(open, phase));
    Frames(5);
    EXPECT_EQ(phase, 0);
    open = true;
    Frames(1);
    EXPECT_EQ(phase, 1);
    e.GetTime().SetTimeScale(0);
    // The real-time wait began in the frame before. 0.25 s is 15 frames, so 14 are one short, and
    // the stopped time scale must not hold it back.
    Frames(14);
    EXPECT_EQ(phase, 1);
    Frames(1);
    EXPECT_EQ(phase, 2) << "real-time waits run on while the game is paused";
}

TEST_F(RoutineTest, GameAndRealTimeStandStillWhileTheAppIsOutOfSight) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    int phase = 0;
    auto body = [](int& phase) -> Routine {
        co_await WaitForSeconds{0.25};
        phase = 1;
        co_await WaitForRealSeconds{0.25};
        phase = 2;
    };
    c->StartRoutine(body(phase));
    Frames(10);
    e.GetInput().Queue({.type = InputEvent::Type::Hidden, .pointer = {}});
    Frames(1);  // the frame the app leaves in still ran in sight
    const double at = e.GetTime().TimeSinceStart();
    const double realAt = e.GetTime().RealTimeSinceStart();
    Frames(600);
    EXPECT_EQ(phase, 0) << "a wait in game time does not run on out of sight";
    e.GetInput().Queue({.type = InputEvent::Type::Shown, .pointer = {}});
    Frames(1);  // its time passed out of sight too
    EXPECT_EQ(e.GetTime().TimeSinceStart(), at);
    EXPECT_EQ(e.GetTime().RealTimeSinceStart(), realAt) << "nor does one in real time";
    // Ten frames, the one the app left in, none for the return and these four make 15, which is
    // 0.25 s.
    Frames(4);
    EXPECT_EQ(phase, 1) << "and both go on where they were";
    e.GetInput().Queue({.type = InputEvent::Type::Hidden, .pointer = {}});
    Frames(300);
    EXPECT_EQ(phase, 1);
    e.GetInput().Queue({.type = InputEvent::Type::Shown, .pointer = {}});
    // One frame was counted before the app went out of sight, the first of these counts nothing,
    // and the other 15 bring the sum to 16, past the 15 needed.
    Frames(16);
    EXPECT_EQ(phase, 2);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedWithAWarning) {
    auto& e = MakeEngine();
    auto* o = e.CreateObject("off");
    auto* c = o->AddComponent<Component>();
    o->SetActive(false);
    int ticks = 0;
    bool gone = false;
    // Calling Forever only builds the routine. Its body would first run inside StartRoutine, which
    // refuses here, so ticks stays 0.
    EXPECT_FALSE(c->StartRoutine(Forever(ticks, &gone)).IsRunning());
    EXPECT_EQ(ticks, 0) << "not even its first step runs";
    EXPECT_TRUE(e.GetLog().Contains("inactive"));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndFailuresAreLogged) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    int after = 0;
    auto selfStop = [](Component* c, int& after) -> Routine {
        co_await NextFrame{};
        // The call returns into the body that is being stopped; it runs on to its next co_await
        // and is not resumed, so after stays 0.
        c->StopAllRoutines();
        co_await NextFrame{};
        ++after;
    };
    auto failing = []() -> Routine {
        co_await NextFrame{};
        // Thrown on a resumed step, inside a frame: the engine logs it and goes on stepping, and
        // the failed routine no longer counts as running.
        throw std::runtime_error("boom");
    };
    c->StartRoutine(selfStop(c, after));
    e.CreateObject("other")->AddComponent<Component>()->StartRoutine(failing(), "failing");
    Frames(4);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(e.GetLog().Contains("boom"));
    EXPECT_EQ(e.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RepeatedCallsBeginOnTheNextFrameThenKeepTheirInterval) {
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    std::vector<std::int64_t> frames;
    const auto start = e.GetTime().FrameCount();
    c->InvokeRepeating([&] { frames.push_back(e.GetTime().FrameCount() - start); }, 0, 1.0f);
    int once = 0;
    c->Invoke([&] { ++once; }, 0.5f);
    // 121 frames, because an interval counted from the first call in frame 1 would fall at 61 and
    // 121 instead of 60 and 120.
    Frames(121);
    // The interval is kept from the moment of the request, so the calls fall at 0 s, 1 s, 2 s.
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 60, 120}));
    EXPECT_EQ(once, 1);
    c->CancelInvokes();
    Frames(60);
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(RoutineTest, AwaitablesBuiltInPlaceFromBigLambdasAreDestroyedOnce) {
    // A predicate too big for std::function's small buffer lives on the heap; destroying it
    // twice would be caught by the address sanitizer.
    auto& e = MakeEngine();
    auto* c = e.CreateObject("holder")->AddComponent<Component>();
    int ticks = 0;
    bool done = false;
    auto body = [](int& ticks, bool& done) -> Routine {
        // The five add up to 15, so the first wait ends once ticks is 1 and the second once it is
        // 2; the loop's third frame is one to spare.
        long a = 1, b = 2, d = 3, f = 4, g = 5;
        co_await WaitUntil([a, b, d, f, g, &ticks] { return a + b + d + f + g + ticks > 15; });
        co_await WaitUntil{[a, b, d, f, g, &ticks] { return a + b + d + f + g + ticks > 16; }};
        done = true;
    };
    c->StartRoutine(body(ticks, done));
    for (int i = 0; i < 3; ++i) {
        ++ticks;
        Frames(1);
    }
    EXPECT_TRUE(done);
}
