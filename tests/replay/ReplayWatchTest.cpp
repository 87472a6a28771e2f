// Watching a replay as the window and the page do: the viewer's keys, the level's own "‹",
// the way back, and the end window shown a moment before the game gets its frame back.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ReplayWatch.h"
#include "app/ScriptRunner.h"
#include "engine/core/EngineCore.h"
#include "engine/core/FixedStep.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/RectTransform.h"
#include "replay/GameEngine.h"
#include "tests/replay/BotReplay.h"
#include "tests/support/TempAssets.h"

using orbita::app::ReplayWatch;

namespace {

// Each Frame call in these tests is given one fixed step of time, so at normal speed one call
// plays one replay frame; the step counts checked below rest on that.
constexpr double FRAME = engine::FixedStep::SECONDS;

// The play of level 1 with seed 7 is recorded on the first call and held in a static, so later
// calls in the same process only copy the replay.
orbita::replay::Replay LevelOneWin() {
    static const auto play = testing_support::RecordBotPlay(1, 7);
    EXPECT_TRUE(play.replay) << play.output;
    return *play.replay;
}

engine::InputEvent Key(engine::Key key) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Key;
    e.key = key;
    return e;
}

engine::InputEvent Of(engine::InputEvent::Type type) {
    engine::InputEvent e;
    e.type = type;
    return e;
}

// Press and release share one point and go into a single Frame call, so the whole tap is over
// within one frame.
std::vector<engine::InputEvent> Tap(engine::Vec2 at) {
    std::vector<engine::InputEvent> tap(2, Of(engine::InputEvent::Type::Pointer));
    tap[0].pointer = {engine::PointerEvent::Type::Down, at, {}};
    tap[1].pointer = {engine::PointerEvent::Type::Up, at, {}};
    return tap;
}

// The place is read from the watch's own engine, so the object must already be in the scene; an
// absent one is reported as a failure and a default point comes back instead of a read through
// null.
engine::Vec2 CentreOf(ReplayWatch& watch, const char* name) {
    const auto* object = watch.GetEngine().Find(name);
    if (!object) ADD_FAILURE() << "no " << name << " in the replay";
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return {};
    const engine::Rect r = rect->ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

TEST(ReplayWatchTest, TheGamesWatchShowsTheEndWindowTwoSecondsThenLeaves) {
    const auto replay = LevelOneWin();
    ReplayWatch watch(replay, true);
    std::string error;
    ASSERT_TRUE(watch.Begin(error)) << error;
    while (watch.Frame({}, FRAME)) ASSERT_LT(watch.FramesShown(), 100000);
    const std::int64_t end = replay.result.endFrame;
    // The count may miss the recorded end plus END_FRAMES_SHOWN by one frame either way.
    EXPECT_GE(watch.FramesShown(), end + ReplayWatch::END_FRAMES_SHOWN - 1);
    EXPECT_LE(watch.FramesShown(), end + ReplayWatch::END_FRAMES_SHOWN + 1);
    EXPECT_FALSE(watch.Closed());
}

TEST(ReplayWatchTest, AWatchLeavesOnTheLevelsOwnExitTheWayBackOrAClosedWindowOnly) {
    struct Case {
        const char* what;
        bool tapExit;
        std::vector<engine::InputEvent> events;
        bool leaves;
        bool closed;
    };
    // Two separate answers are checked: whether the watch ends, and whether it ended because the
    // window was closed. Quit alone sets both, while hiding the app sets neither.
    const std::vector<Case> cases = {
        {"a tap on the board", false, Tap({270, 480}), false, false},
        {"a tap on the level's ‹", true, {}, true, false},
        {"the way back", false, {Of(engine::InputEvent::Type::Back)}, true, false},
        {"the window closed", false, {Of(engine::InputEvent::Type::Quit)}, true, true},
        {"the app hidden", false, {Of(engine::InputEvent::Type::Hidden)}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a watch of its own, since a case that leaves ends the one it ran on.
        ReplayWatch watch(LevelOneWin(), true);
        std::string error;
        ASSERT_TRUE(watch.Begin(error)) << error;
        // The watch has to be still running after these 90 frames without input, so that an exit
        // seen below can only come from the case's events.
        for (int n = 0; n < 90; ++n) ASSERT_TRUE(watch.Frame({}, FRAME));
        // The button's place is known only once the level is running, which is why the table
        // carries a flag for this case and leaves its events empty.
        const auto events = c.tapExit ? Tap(CentreOf(watch, "MapButton")) : c.events;
        // Frame returns false in the same call that receives the exit, hence the negation.
        EXPECT_EQ(watch.Frame(events, FRAME), !c.leaves);
        EXPECT_EQ(watch.Closed(), c.closed);
    }
}

TEST(ReplayWatchTest, SpacePausesTheRightArrowStepsAndPlusAndMinusChangeTheSpeed) {
    ReplayWatch watch(LevelOneWin(), false);
    std::string error;
    ASSERT_TRUE(watch.Begin(error)) << error;
    // Plays one Frame call with these events and returns how many replay frames it advanced; the
    // watch must not end during it.
    const auto stepped = [&](std::vector<engine::InputEvent> events) {
        const std::int64_t before = watch.ReplayFrame();
        EXPECT_TRUE(watch.Frame(events, FRAME));
        return watch.ReplayFrame() - before;
    };
    EXPECT_EQ(stepped({}), 1);
    // A key acts before its own frame is played: the call that brings Space already advances
    // nothing.
    EXPECT_EQ(stepped({Key(engine::Key::Space)}), 0);
    EXPECT_EQ(stepped({}), 0);
    EXPECT_EQ(stepped({Key(engine::Key::Right)}), 1);
    EXPECT_EQ(stepped({}), 0);
    // Space resumes and Plus doubles the speed within one call, so it advances 2 frames; the two
    // Plus keys of the next call take it from 2 through 4 to 8.
    EXPECT_EQ(stepped({Key(engine::Key::Space), Key(engine::Key::Plus)}), 2);
    EXPECT_EQ(stepped({Key(engine::Key::Plus), Key(engine::Key::Plus)}), 8);
    EXPECT_EQ(stepped({Key(engine::Key::Plus)}), 8);  // eight times at most
    // Six presses go from 8 down through 4, 2, 1, 1/2 and 1/4 to 1/8; the last two show that the
    // speed stops there.
    for (int n = 0; n < 8; ++n) stepped({Key(engine::Key::Minus)});
    int steps = 0;
    // At an eighth most calls advance nothing, so the steps are summed: 16 calls at 1/8 make 2,
    // whatever fraction the presses before left over.
    for (int n = 0; n < 16; ++n) steps += static_cast<int>(stepped({}));
    EXPECT_EQ(steps, 2);  // an eighth at least
}

TEST(ReplayWatchTest, TheCallersEngineStaysCurrentBetweenFrames) {
    const auto replay = LevelOneWin();
    const auto game = orbita::replay::MakeGameEngine({.assetsDir = orbita::replay::DefaultAssetsDir()});
    engine::EngineCore* before = engine::EngineCore::Current();
    // The game's engine must be the current one to begin with, or the comparisons after the
    // constructor, Begin and Frame would prove nothing.
    ASSERT_EQ(before, game.get());
    ReplayWatch watch(replay, true);
    EXPECT_EQ(engine::EngineCore::Current(), before);
    std::string error;
    ASSERT_TRUE(watch.Begin(error)) << error;
    EXPECT_EQ(engine::EngineCore::Current(), before);
    watch.Frame({}, FRAME);
    EXPECT_EQ(engine::EngineCore::Current(), before);
}

TEST(ReplayWatchTest, AWatchPassesOverTheGoalWindowsLongWaitButPlaysTheSame) {
    // Level 1 begun after half a minute at its goal window.
    constexpr std::int64_t WAIT = 1800;
    testing_support::TempDir data;
    orbita::app::GameHost host({.dataDir = data.Path(), .seed = 7, .fakeClock = true, .recordPlatform = true});
    ASSERT_TRUE(host.StartScene(std::nullopt, 1));
    host.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    std::optional<orbita::replay::Replay> replay;
    // The callback has to be in place before the bot plays, as it is what copies the finished
    // recording out of the host.
    host.Recorder().AddFinished([&](const orbita::replay::Replay& r) { replay = r; });
    // Nothing is pressed during these steps and the bot does not exist yet, so the recording's
    // first event falls at frame 1800 or later.
    for (std::int64_t n = 0; n < WAIT; ++n) host.Step(FRAME);
    orbita::app::Autoplay bot(host, runner, 7, out);
    ASSERT_EQ(bot.Run(), 0) << out.str();
    ASSERT_TRUE(replay);
    ASSERT_GE(replay->events.front().frame, WAIT);

    ReplayWatch watch(*replay, true);
    std::string error;
    ASSERT_TRUE(watch.Begin(error)) << error;
    while (watch.Frame({}, FRAME)) ASSERT_LT(watch.FramesShown(), 100000);
    const std::int64_t end = replay->result.endFrame + ReplayWatch::END_FRAMES_SHOWN;
    // The frames shown must fall short of the full length by nearly the whole wait. With a
    // recorded end at 4000, the limit is 2202 plus END_FRAMES_SHOWN and LEAD_FRAMES.
    EXPECT_LT(watch.FramesShown(), end - WAIT + ReplayWatch::LEAD_FRAMES + 2);
    // Every frame was played all the same: the watch reached the recorded end.
    EXPECT_TRUE(watch.Matches());
}
