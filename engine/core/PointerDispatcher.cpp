/*
 * Plays input events in the order they came, turning each into a change of the engine's Input
 * state and, for pointer events, into calls on components. A press looks for a UI target first and
 * for a world collider only when no UI is hit. What it finds is held until the release, so moves
 * and the release go by the pressed object. A press on a UI handler ends as either a drag or a
 * click.
 */
#include "engine/core/PointerDispatcher.h"

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/EngineCore.h"

namespace engine {

void PointerDispatcher::Dispatch(const std::vector<InputEvent>& events) {
    for (const auto& e : events) {
        switch (e.type) {
            case InputEvent::Type::Quit:
                m_engine.GetInput().RequestQuit();
                break;
            case InputEvent::Type::Key:
                m_engine.GetInput().PressKey(e.key);
                break;
            case InputEvent::Type::Wheel:
                m_engine.GetInput().AddWheel(e.wheel);
                break;
            case InputEvent::Type::Back:
                m_engine.GetInput().RequestBack();
                break;
            case InputEvent::Type::Hidden:
            case InputEvent::Type::Shown:
                m_engine.GetInput().SetAppHidden(e.type == InputEvent::Type::Hidden);
                break;
            case InputEvent::Type::Resize:
                m_engine.GetInput().SetScreen(e.screen);
                break;
            case InputEvent::Type::Pointer: {
                PointerEvent p = e.pointer;
                // Filled in before the handlers run; with no active camera the event keeps the
                // world point it arrived with.
                if (const Camera* cam = m_engine.MainCamera()) p.world = cam->ScreenToWorld(p.screen);
                if (p.type == PointerEvent::Type::Down) Down(p);
                if (p.type == PointerEvent::Type::Move) Move(p);
                if (p.type == PointerEvent::Type::Up) Up(p);
                break;
            }
        }
    }
}

// Works on a list of Refs taken beforehand, because a handler may add or remove components while
// the calls run. Each is looked up again just before its call, so one that an earlier handler
// destroyed or disabled is skipped.
template <class F>
void PointerDispatcher::Send(GameObject* target, F&& call) {
    if (!target) return;
    std::vector<Ref<Component>> components;
    for (const auto& c : target->Components()) components.emplace_back(c.get());
    for (auto& ref : components) {
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) call(*c);
    }
}

// The search doesn't stop at a hit: where colliders overlap, the last object visited wins.
GameObject* PointerDispatcher::OverlapPoint(Vec3 world) const {
    GameObject* hit = nullptr;
    m_engine.ForEachActiveObject([&](GameObject& o) {
        if (auto* box = o.GetComponent<BoxCollider2D>(); box && box->IsEnabled() && box->OverlapPoint(world)) hit = &o;
    });
    return hit;
}

GameObject* PointerDispatcher::UiHit(Vec2 screen) const {
    std::vector<const Drawable*> ui;
    m_engine.CollectUiDrawables(ui);
    // The list is in drawing order, so walking it backwards finds the topmost item first.
    for (auto it = ui.rbegin(); it != ui.rend(); ++it) {
        auto* target = dynamic_cast<const RaycastTarget*>(*it);
        if (target && target->HitTest(screen)) return &dynamic_cast<const Component*>(*it)->GetGameObject();
    }
    return nullptr;
}

GameObject* PointerDispatcher::UiHandlerFor(GameObject* hit) const {
    // The event goes to the nearest object up the hierarchy that wants pointer events.
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent()) {
        for (const auto& c : t->GetGameObject().Components()) {
            if (c->WantsPointer()) return &t->GetGameObject();
        }
    }
    return nullptr;
}

void PointerDispatcher::Down(PointerEvent e) {
    m_down = true;
    m_dragging = false;
    m_pressPoint = e.screen;
    m_engine.GetInput().SetPointer(e.screen, true);
    if (GameObject* hit = UiHit(e.screen)) {
        m_uiPressed = UiHandlerFor(hit);
        Send(m_uiPressed.Get(), [&](Component& c) { c.OnPointerDown(e); });
        // Any UI hit ends the press here, even with no handler above it, so world objects behind
        // the UI don't get the press.
        return;
    }
    GameObject* target = OverlapPoint(e.world);
    m_worldPressed = target;
    // Counts as entered already, so the first move within the pressed object sends it no
    // OnPointerEnter.
    m_worldHover = target;
    Send(target, [&](Component& c) { c.OnPointerDown(e); });
}

void PointerDispatcher::Move(PointerEvent e) {
    m_engine.GetInput().SetPointer(e.screen, m_down);
    if (GameObject* ui = m_uiPressed.Get()) {
        const Vec2 d = e.screen - m_pressPoint;
        // Compares squares to spare a root: a move of (3, 4) gives 25, enough for a threshold of
        // 5. Once begun, the drag lasts until the release, even if the pointer returns.
        if (!m_dragging && d.x * d.x + d.y * d.y >= DRAG_THRESHOLD * DRAG_THRESHOLD) {
            m_dragging = true;
            Send(ui, [&](Component& c) { c.OnBeginDrag(e); });
        }
        // Fetched anew, as OnBeginDrag may have destroyed the object.
        if (m_dragging) Send(m_uiPressed.Get(), [&](Component& c) { c.OnDrag(e); });
        return;
    }
    if (!m_down) return;
    GameObject* target = OverlapPoint(e.world);
    if (target && target != m_worldHover.Get()) Send(target, [&](Component& c) { c.OnPointerEnter(e); });
    m_worldHover = target;
}

void PointerDispatcher::Up(PointerEvent e) {
    m_down = false;
    m_engine.GetInput().SetPointer(e.screen, false);
    if (GameObject* ui = m_uiPressed.Get()) {
        Send(ui, [&](Component& c) { c.OnPointerUp(e); });
        if (m_dragging) {
            // Clicks compare handlers, not the items hit: pressing a button's label and releasing
            // on its icon still clicks the button, while releasing elsewhere doesn't.
            Send(ui, [&](Component& c) { c.OnEndDrag(e); });
        } else if (UiHandlerFor(UiHit(e.screen)) == ui) {
            Send(ui, [&](Component& c) { c.OnPointerClick(e); });
        }
    } else {
        Send(m_worldPressed.Get(), [&](Component& c) { c.OnPointerUp(e); });
    }
    m_uiPressed.Reset();
    m_worldPressed.Reset();
    m_worldHover.Reset();
    m_dragging = false;
}

}  // namespace engine
