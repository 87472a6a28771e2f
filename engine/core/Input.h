#pragma once
// Pointer and keyboard input. Mouse and touch arrive as the same pointer events, in the
// logical screen space (540 wide, the screen's height tall, y down).

#include <set>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

// Plus and Minus: the keys + and - (either row), which change a replay's speed in the window.
enum class Key { Left, Right, Up, Down, Space, Return, Escape, Plus, Minus };

struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type = Type::Down;
    Vec2 screen;  // logical screen point
    Vec3 world;   // the same point in world space, through the main camera
};

struct InputEvent {
    // Back: the platform's way back (a phone's back button, the page's history, Escape on the
    // desktop). Hidden and Shown: the app went out of sight (another tab, the home screen) and
    // came back. Resize: the viewport changed (a rotation, a window resized, toolbars): the
    // screen to lay out on from this event on.
    enum class Type { Pointer, Key, Quit, Wheel, Back, Hidden, Shown, Resize };
    Type type = Type::Pointer;
    PointerEvent pointer;
    Key key = Key::Space;
    // Wheel notches, positive away from the user (scrolls up).
    float wheel = 0;
    Screen screen{};
};

class Input {
public:
    void Queue(InputEvent e) { m_queue.push_back(e); }
    std::vector<InputEvent> TakeQueued() { return std::exchange(m_queue, {}); }
    // The screen this input will lay out on once its queue is taken.
    Screen ScreenAhead() const {
        Screen s = m_screen;
        for (const auto& e : m_queue) {
            if (e.type == InputEvent::Type::Resize) s = e.screen;
        }
        return s;
    }
    // Queues a resize unless the input is on that screen already or will be.
    void QueueScreen(const Screen& screen) {
        if (ScreenAhead() == screen) return;
        InputEvent e;
        e.type = InputEvent::Type::Resize;
        e.screen = screen;
        m_queue.push_back(e);
    }

    // Keys that went down in this frame.
    bool GetKeyDown(Key key) const { return m_keysDown.contains(key); }
    bool AnyKeyDown() const { return !m_keysDown.empty(); }
    void BeginFrame() {
        m_keysDown.clear();
        m_wheel = 0;
        m_back = false;
        m_wentHidden = false;
    }
    void PressKey(Key key) { m_keysDown.insert(key); }

    // Wheel notches turned in this frame.
    float WheelDelta() const { return m_wheel; }
    void AddWheel(float notches) { m_wheel += notches; }

    bool QuitRequested() const { return m_quit; }
    void RequestQuit() { m_quit = true; }

    // A back request arrived in this frame.
    bool BackRequested() const { return m_back; }
    void RequestBack() { m_back = true; }
    // One answer per back: once something has acted on it, nothing else in the frame does.
    void AnswerBack() { m_back = false; }
    // The scene has nowhere to go back to: the app itself should be left. The app takes it.
    void ReportBackLeaves() { m_backLeaves = true; }
    bool TakeBackLeaves() { return std::exchange(m_backLeaves, false); }

    // While the app is out of sight the engine's time stands still.
    bool IsAppHidden() const { return m_hidden; }
    // The app went out of sight in this frame (even if it is back already).
    bool WentHidden() const { return m_wentHidden; }
    void SetAppHidden(bool hidden) {
        if (hidden) m_wentHidden = true;
        m_hidden = hidden;
    }

    // The logical screen the UI lays out on and the pointer moves in.
    const Screen& GetScreen() const { return m_screen; }
    void SetScreen(const Screen& screen) { m_screen = screen; }

    bool PointerHeld() const { return m_pointerHeld; }
    Vec2 PointerPosition() const { return m_pointer; }
    void SetPointer(Vec2 p, bool held) {
        m_pointer = p;
        m_pointerHeld = held;
    }

private:
    std::vector<InputEvent> m_queue;
    std::set<Key> m_keysDown;
    float m_wheel = 0;
    bool m_quit = false;
    bool m_back = false;
    bool m_backLeaves = false;
    bool m_hidden = false;
    bool m_wentHidden = false;
    bool m_pointerHeld = false;
    Vec2 m_pointer;
    Screen m_screen;
};

}  // namespace engine
