#pragma once
// The headless runner's script: JSON lines, one step per line. Every dump is one JSON object
// on one line of standard output; a bad step prints {"error": ...} and stops the run.

#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace orbita::app {

class GameHost;

class ScriptRunner {
public:
    ScriptRunner(GameHost& host, std::ostream& out) : m_host(host), m_out(out) {}

    // Runs every line; false after printing the error of the first bad step.
    bool Run(std::istream& script);
    // One step; false with `error` set when it cannot be done.
    bool RunStep(const nlohmann::json& step, std::string& error);
    void Frames(long n);
    // Presses on the tile at `from`, enters the tile at `to` and releases, one frame each, as a
    // finger would; false with `error` when there is no board or tile there, or UI covers it.
    bool SwapCells(int fromX, int fromY, int toX, int toY, std::string& error);
    // Presses and releases on the tile at (x, y) in the input step of one frame, as a quick tap
    // would; false with `error` as SwapCells gives it.
    bool TapCell(int x, int y, std::string& error);
    // Presses on the UI object `name`, moves in two steps to `to` (a screen point) and releases
    // there, one frame each, as a finger would; false with `error` when the press would not
    // reach the object.
    bool DragObject(const std::string& name, engine::Vec2 to, std::string& error);
    // Presses and releases on the centre of the active UI object `name` in the input step of one
    // frame, as a quick tap would; false with `error` when the tap would not reach the object.
    bool TapObject(const std::string& name, std::string& error);
    // Advances until the board is still (not refilling, not swiping, input on); false once
    // `timeout` seconds of game time have passed first.
    bool UntilStill(double timeout, std::string& error);
    bool UntilServicesIdle(double timeout, std::string& error);
    bool SubmitReplay(const nlohmann::json& step, std::string& error);
    bool Ranking(const nlohmann::json& step, std::string& error);
    // Runs after every frame the script steps; the desktop draws the frame there.
    void SetAfterFrame(std::function<void()> afterFrame) { m_afterFrame = std::move(afterFrame); }

private:
    void QueueAppEvent(engine::InputEvent::Type type);
    void Back();
    bool Load(const nlohmann::json& step, std::string& error);
    bool Click(const nlohmann::json& step, std::string& error);
    bool Call(const nlohmann::json& step, std::string& error);
    bool SetKey(const std::string& kind, const nlohmann::json& step, std::string& error);
    bool SetClock(const std::string& kind, const nlohmann::json& step, std::string& error);
    bool Dump(const nlohmann::json& step, std::string& error);
    bool Swap(const nlohmann::json& step, std::string& error);
    bool Tap(const nlohmann::json& step, std::string& error);
    bool Until(const nlohmann::json& step, std::string& error);
    bool Drag(const nlohmann::json& step, std::string& error);
    // The bot plays the level on from where it stands to its end window.
    bool PlayOn(const nlohmann::json& step, std::string& error);
    void Print(const nlohmann::ordered_json& j);
    bool Resize(const nlohmann::json& step, std::string& error);

    GameHost& m_host;
    std::ostream& m_out;
    std::function<void()> m_afterFrame;
};

}  // namespace orbita::app
