#pragma once
// ScrollRect: a view onto a taller content rectangle, scrolled vertically by a drag inside the
// view or by the mouse wheel over it. Where it stands is the value of its Scrollbar (0 shows the
// content's bottom, 1 its top), so code that sets the bar scrolls the view.
//
// The content is anchored to the view's bottom edge; its height is its own size. A drag that
// starts on a button inside the view scrolls too, and the pointer then does not click it (a press
// that travels becomes a drag).

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

class ComponentRegistry;

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    Ref<Scrollbar> verticalScrollbar;
    // Pixels of content moved by one notch of the wheel.
    float wheelStep = 120;

    void Update() override;
    // How far the content can move: its height beyond the view's, never below 0.
    float ScrollRange() const;

    static void Register(ComponentRegistry& registry);

private:
    void FollowPointer();
    void FollowWheel();
    void PlaceContent();
    bool m_wasHeld = false;
    bool m_dragging = false;
    Vec2 m_dragStart;
    float m_valueAtStart = 0;
};

}  // namespace engine
