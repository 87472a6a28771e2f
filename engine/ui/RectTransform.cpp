/*
 * Works out a UI rectangle in two stages. LayoutRect places it inside its parent's layout
 * rectangle from anchors, pivot and offsets, recursing up to the whole screen; ScreenRect then
 * applies the local scales up the chain and flips y. Parent, layout and screen rectangle are each
 * remembered for the current draw pass, so drawing many elements does not repeat the climb.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/DrawList.h"
#include "engine/core/DrawPass.h"
#include "engine/core/EngineCore.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"

namespace engine {

void RectTransform::Register(ComponentRegistry& registry) {
    registry.Add<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("coverInsets", &RectTransform::coverInsets);
}

RectTransform* RectTransform::ParentRect() const {
    const std::uint64_t pass = DrawPass::Current();
    // Pass 0 means no draw pass is running: nothing is kept, so a changed field or parent shows in
    // the next call. Within a pass the first answer stands until the pass number changes.
    if (pass == 0) return FindParentRect();
    if (m_parentPass != pass) {
        m_parent = FindParentRect();
        m_parentPass = pass;
    }
    return m_parent;
}

RectTransform* RectTransform::FindParentRect() const {
    for (Transform* t = GetGameObject().GetTransform().Parent(); t; t = t->Parent()) {
        if (auto* rt = t->GetGameObject().GetComponent<RectTransform>()) return rt;
    }
    return nullptr;
}

Rect RectTransform::LayoutRect() const {
    const std::uint64_t pass = DrawPass::Current();
    if (pass == 0) return ComputeLayoutRect();
    if (m_layoutPass != pass) {
        m_layout = ComputeLayoutRect();
        m_layoutPass = pass;
    }
    return m_layout;
}

Rect RectTransform::ComputeLayoutRect() const {
    const RectTransform* parent = ParentRect();
    const Screen& screen = GetCore().GetInput().GetScreen();
    const Rect whole{0, 0, Screen::WIDTH, screen.height};
    Rect p = parent ? parent->LayoutRect() : whole;
    // Against the whole screen, what stretches from its bottom to its top with no margin (a
    // background, a dim, a canvas) covers it all; everything else (a header pinned to the top, a
    // bar to the bottom, a window in the middle, a scroll view below a header) keeps out of the
    // bands a notch or a home bar covers.
    const bool coversHeight = anchorMin.y == 0 && anchorMax.y == 1 && sizeDelta.y == 0 && anchoredPosition.y == 0;
    // A parent that fills the screen, such as a canvas, counts as the screen here, so its children
    // get the safe area too. With height 1200, safeTop 50 and safeBottom 30, p becomes {0, 30,
    // 540, 1120}.
    if (p == whole && !coversHeight) {
        p = {0, screen.safeBottom, Screen::WIDTH, screen.height - screen.safeTop - screen.safeBottom};
    }
    // Against {0, 0, 540, 960}, anchors {0, 1} to {1, 1}, pivot {0.5, 1}, sizeDelta {-20, 80} and
    // anchoredPosition {0, -10} give size 520 by 80 and pivot point (270, 950), hence the
    // rectangle {10, 870, 520, 80}.
    const Vec2 lo{p.x + anchorMin.x * p.w, p.y + anchorMin.y * p.h};
    const Vec2 hi{p.x + anchorMax.x * p.w, p.y + anchorMax.y * p.h};
    const Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
    const Vec2 pivotPoint{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                          lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
    return {pivotPoint.x - pivot.x * size.x, pivotPoint.y - pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::LayoutPivotPoint(const Rect& layout) const {
    return {layout.x + pivot.x * layout.w, layout.y + pivot.y * layout.h};
}

Rect RectTransform::ScreenRect() const {
    const std::uint64_t pass = DrawPass::Current();
    if (pass == 0) return ComputeScreenRect();
    if (m_screenPass != pass) {
        m_screen = ComputeScreenRect();
        m_screenPass = pass;
    }
    return m_screen;
}

Rect RectTransform::ComputeScreenRect() const {
    const Rect layout = LayoutRect();
    // A rectangle squeezed below zero by its margins shows nothing, at its pivot.
    const Vec2 pv = LayoutPivotPoint(layout);
    const float w = std::max(layout.w, 0.0f);
    const float h = std::max(layout.h, 0.0f);
    Vec2 a{pv.x - pivot.x * w, pv.y - pivot.y * h};
    Vec2 b{a.x + w, a.y + h};
    // Each scale works about its own pivot, nearest first, as a transform chain does.
    for (const RectTransform* t = this; t; t = t->ParentRect()) {
        const Vec3 s = t->GetGameObject().GetTransform().LocalScale();
        if (s.x == 1 && s.y == 1) continue;
        // Pivots come from unscaled layout, which fits because no scale from further up has been
        // applied yet. An edge at 110, scaled by 2 about 100 and then by 0.5 about 0, goes to 120
        // and then 60.
        const Vec2 c = t == this ? pv : t->LayoutPivotPoint(t->LayoutRect());
        a = {c.x + (a.x - c.x) * s.x, c.y + (a.y - c.y) * s.y};
        b = {c.x + (b.x - c.x) * s.x, c.y + (b.y - c.y) * s.y};
    }
    const Screen& screen = GetCore().GetInput().GetScreen();
    const float left = std::min(a.x, b.x);
    float top = std::max(a.y, b.y);
    float bottom = std::min(a.y, b.y);
    if (coverInsets) {
        // Compared after scaling, with half a pixel of slack for float rounding.
        if (std::abs(top - (screen.height - screen.safeTop)) < 0.5f) top = screen.height;
        if (std::abs(bottom - screen.safeBottom) < 0.5f) bottom = 0;
    }
    // A negative scale swaps the corners, so the edges were sorted and the width is made positive.
    // A top at 950 on a 960 screen becomes y = 10.
    return {left, screen.height - top, std::abs(b.x - a.x), top - bottom};
}

Vec2 RectTransform::ScreenCentre() const {
    const Rect r = ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

Vec2 RectTransform::Size() const {
    const Rect r = LayoutRect();
    return {r.w, r.h};
}

void RectTransform::SetSize(Vec2 size) {
    const Vec2 now = Size();
    // Size is the anchors' span plus sizeDelta, so adding the difference reaches the wanted size
    // whatever the span: from 520 with sizeDelta -20, asking for 400 gives -140.
    sizeDelta = {sizeDelta.x + size.x - now.x, sizeDelta.y + size.y - now.y};
}

Vec2 RectTransform::ScreenScale() const {
    Vec2 scale{1, 1};
    for (const RectTransform* t = this; t; t = t->ParentRect()) {
        const Vec3 s = t->GetGameObject().GetTransform().LocalScale();
        scale = {scale.x * s.x, scale.y * s.y};
    }
    return scale;
}

Vec3 RectTransform::ScreenPointToWorld(Vec2 screen) const {
    if (const Camera* cam = GetEngine().MainCamera()) return cam->ScreenToWorld(screen);
    return {screen.x, screen.y, 0};
}

}  // namespace engine
