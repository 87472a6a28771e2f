/*
 * Scrolls a content rectangle by way of a scrollbar's value. Each Update first lets a drag and
 * then the wheel change the bar, and only then places the content from it, so input shows in the
 * same frame. Without a bar the content rests at value 0.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace engine {

namespace {
bool Contains(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }
}  // namespace

float ScrollRect::ScrollRange() const {
    const auto* view = GetGameObject().GetComponent<RectTransform>();
    const RectTransform* c = content.Get();
    if (!view || !c) return 0;
    const float range = c->Size().y - view->Size().y;
    return range > 0 ? range : 0;
}

void ScrollRect::Update() {
    FollowPointer();
    FollowWheel();
    PlaceContent();
}

void ScrollRect::FollowPointer() {
    const Input& input = GetEngine().GetInput();
    const bool held = input.PointerHeld();
    const auto* view = GetGameObject().GetComponent<RectTransform>();
    Scrollbar* bar = verticalScrollbar.Get();
    if (held && !m_wasHeld) {
        // Only a press that begins inside the view takes it along.
        m_dragging = view && bar && Contains(view->ScreenRect(), input.PointerPosition());
        // The drag is measured from this fixed start, not added up frame by frame, so returning
        // the pointer to where it began restores the starting value.
        m_dragStart = input.PointerPosition();
        m_valueAtStart = bar ? bar->Value() : 0;
    }
    if (!held) m_dragging = false;
    m_wasHeld = held;
    const float range = ScrollRange();
    // A range above 0 also means that `view` exists, which the division by its scale relies on.
    if (!m_dragging || !bar || range <= 0) return;
    // Screen y grows downward: pulling the content down shows what lies above.
    const float moved = (input.PointerPosition().y - m_dragStart.y) / view->ScreenScale().y;
    // With a range of 500 and a scale of 1, pulling down by 100 pixels raises the value by 0.2;
    // SetValue stops it at the ends.
    bar->SetValue(m_valueAtStart + moved / range);
}

void ScrollRect::FollowWheel() {
    const Input& input = GetEngine().GetInput();
    Scrollbar* bar = verticalScrollbar.Get();
    const auto* view = GetGameObject().GetComponent<RectTransform>();
    const float range = ScrollRange();
    if (input.WheelDelta() == 0 || !bar || !view || range <= 0) return;
    if (!Contains(view->ScreenRect(), input.PointerPosition())) return;
    bar->SetValue(bar->Value() + input.WheelDelta() * wheelStep / range);
}

void ScrollRect::PlaceContent() {
    RectTransform* c = content.Get();
    const Scrollbar* bar = verticalScrollbar.Get();
    if (!c) return;
    const float value = bar ? bar->Value() : 0;
    c->anchorMin = {0, 0};
    c->anchorMax = {1, 0};
    c->pivot = {0.5f, 0};
    // For content 800 high in a view 300 high, value 1 gives -500: the content's top then lies at
    // 300, level with the view's top. The x offset is kept.
    c->anchoredPosition = {c->anchoredPosition.x, -value * ScrollRange()};
}

void ScrollRect::Register(ComponentRegistry& registry) {
    registry.Add<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Field("wheelStep", &ScrollRect::wheelStep);
}

}  // namespace engine
