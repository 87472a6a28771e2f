#pragma once
// Turns raw pointer events into component events. UI comes first: a press on a UI element
// that answers rays belongs to the UI and never reaches the world; its handler gets the press
// and release too (a pressed look). World presses go to the
// collider under the pointer; entries follow the pointer; the release goes to the pressed one.

#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Ref.h"

namespace engine {

class BoxCollider2D;
class Component;
class EngineCore;
class GameObject;

class PointerDispatcher {
public:
    explicit PointerDispatcher(EngineCore& engine) : m_engine(engine) {}

    void Dispatch(const std::vector<InputEvent>& events);
    // The topmost active collider at a world point (the 2D ray cast at a point).
    GameObject* OverlapPoint(Vec3 world) const;
    // The topmost UI object that answers rays at a screen point.
    GameObject* UiHit(Vec2 screen) const;
    // Pixels a press must travel before it becomes a drag.
    static constexpr float DRAG_THRESHOLD = 8;

private:
    void Down(PointerEvent e);
    void Move(PointerEvent e);
    void Up(PointerEvent e);
    GameObject* UiHandlerFor(GameObject* hit) const;
    template <class F>
    void Send(GameObject* target, F&& call);

    EngineCore& m_engine;
    Ref<GameObject> m_uiPressed;
    Ref<GameObject> m_worldPressed;
    Ref<GameObject> m_worldHover;
    Vec2 m_pressPoint;
    bool m_dragging = false;
    bool m_down = false;
};

}  // namespace engine
