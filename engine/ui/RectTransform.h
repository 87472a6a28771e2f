#pragma once
// RectTransform: where a UI element sits, laid out against its parent's rectangle (the nearest
// ancestor's RectTransform, or the whole logical screen: 540 wide, 960 to 1260 tall). Against
// the whole screen, a rectangle that does not stretch from its bottom to its top with no margin
// lays out within the safe area instead (below a notch, above a home bar). Layout space has y up, from the
// bottom-left corner; ScreenRect() turns the result into screen space (y down).
//
//   rt->anchorMin = {0, 1}; rt->anchorMax = {1, 1};   // a bar along the parent's top edge
//   rt->pivot = {0.5f, 1}; rt->sizeDelta = {-20, 80}; // 10 px margins, 80 px tall
//   rt->anchoredPosition = {0, -10};                  // 10 px below the edge
//
// The object's Transform local scale (x, y) scales the rectangle and everything below it
// about the pivot; its position and rotation play no part in the layout.

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

class RectTransform : public Component {
public:
    // Fractions of the parent rectangle; equal anchors pin a point, unequal ones stretch.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of this rectangle that anchoredPosition places, as fractions of its size.
    Vec2 pivot{0.5f, 0.5f};
    // The pivot's offset from the anchors' reference point.
    Vec2 anchoredPosition;
    // The size minus the anchors' span: with equal anchors it is the size.
    Vec2 sizeDelta;
    // A bar on an edge of the safe area (a map's header) draws over the band beyond it too, so
    // that its background reaches the screen's edge under a notch; its children keep their place.
    bool coverInsets = false;

    static void Register(ComponentRegistry& registry);

    // The rectangle on screen, y down, scales applied: what graphics draw and hit-test.
    Rect ScreenRect() const;
    Vec2 ScreenCentre() const;
    // The unscaled size; SetSize keeps the anchors and changes sizeDelta.
    Vec2 Size() const;
    void SetSize(Vec2 size);
    // The product of the local scales of this rectangle and its ancestors (fonts follow it).
    Vec2 ScreenScale() const;
    // A screen point in the world, through the main camera; unchanged without one.
    Vec3 ScreenPointToWorld(Vec2 screen) const;

    // The nearest ancestor's RectTransform, skipping objects that have none.
    RectTransform* ParentRect() const;
    // The unscaled rectangle in layout space (y up, from the screen's bottom-left corner).
    Rect LayoutRect() const;

private:
    Vec2 LayoutPivotPoint(const Rect& layout) const;
    RectTransform* FindParentRect() const;
    Rect ComputeLayoutRect() const;
    Rect ComputeScreenRect() const;

    // Kept for the draw pass they were worked out in (engine/core/DrawPass.h).
    mutable std::uint64_t m_parentPass = 0;
    mutable RectTransform* m_parent = nullptr;
    mutable std::uint64_t m_layoutPass = 0;
    mutable Rect m_layout;
    mutable std::uint64_t m_screenPass = 0;
    mutable Rect m_screen;
};

}  // namespace engine
