#pragma once
// A replay watched in a window or the page, on an engine of its own: its player stepped at the
// fixed step at the viewer's speed, the viewer's keys and taps read off the window's events
// (they never reach the replay's game). Space pauses and goes on, the right arrow steps one
// frame while paused, + and - double and halve the speed (1/8 to 8 times). Escape, the way back
// or a tap on the level's own "‹" leaves; so does the end, two seconds after the end window,
// when the game itself asked to watch. A long wait with nothing moving (the goal window before
// "start", a still board on a level counted in moves) is passed over: every frame is still
// stepped, only not shown. Between frames the caller's engine stays current, so the
// game beside it (the page's queries) sees its own.
//
//   ReplayWatch watch(std::move(replay), true);
//   if (watch.Begin(error)) {
//       while (watch.Frame(window.TakeQueued(), backend.FrameSeconds())) watch.Draw(list), backend.Present(list);
//   }

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FixedStep.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "replay/Replay.h"

namespace engine {
class Engine;
struct DrawList;
}

namespace orbita::replay {
class ReplayPlayer;
}

namespace orbita::app {

class ReplayWatch {
public:
    // The frames the end window shows before a watch the game asked for goes back to it.
    static constexpr int END_FRAMES_SHOWN = 120;
    // A stretch longer than this with nothing moving and no input (the goal window waiting for
    // "start", the player thinking) is passed over, up to LEAD_FRAMES before the next input.
    static constexpr std::int64_t IDLE_FRAMES = 120;
    static constexpr std::int64_t LEAD_FRAMES = 30;

    ReplayWatch(replay::Replay replay, bool leaveAfterEnd);
    ~ReplayWatch();
    ReplayWatch(const ReplayWatch&) = delete;
    ReplayWatch& operator=(const ReplayWatch&) = delete;

    // Loads the replay's level; false, with `error` set, when this build cannot play it.
    bool Begin(std::string& error);
    // A kept replay's text read and begun; null, with `error` set, when it is refused.
    static std::unique_ptr<ReplayWatch> Open(const std::string& text, bool leaveAfterEnd, std::string& error);
    // One shown frame: the window's events since the last and the seconds it took. False once
    // the viewer has left (nothing is stepped then).
    bool Frame(const std::vector<engine::InputEvent>& events, double seconds);
    // The replay's picture, marked as a replay.
    void Draw(engine::DrawList& list);
    // The replay's engine, for its log and its sound.
    engine::Engine& GetEngine();
    // The window itself was closed.
    bool Closed() const { return m_closed; }
    long FramesShown() const { return m_shown; }
    // Where the level's own "‹" shows, which a tap on leaves; nothing while it does not show.
    std::optional<engine::Rect> ExitRect();
    // The replay's frames stepped so far.
    std::int64_t ReplayFrame() const;
    // The play has reached the end the replay records.
    bool Matches() const;

private:
    void Take(const std::vector<engine::InputEvent>& events);
    // "Repetición", with the speed or the pause, over the replay's picture.
    std::string BannerText() const;
    void DrawBanner(engine::DrawList& list) const;
    void StepOne();
    void PassIdleStretch();

    std::unique_ptr<replay::ReplayPlayer> m_player;
    engine::FixedStep m_steps;
    bool m_leaveAfterEnd;
    bool m_paused = false;
    bool m_stepOne = false;
    bool m_left = false;
    bool m_closed = false;
    double m_speed = 1;
    long m_afterEnd = 0;
    long m_shown = 0;
};

}  // namespace orbita::app
