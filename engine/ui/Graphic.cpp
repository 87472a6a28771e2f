#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Frame steps are sums of doubles; 30 steps of 1/60 must end a 0.5 s fade.
constexpr double FADE_EPSILON = 1e-6;
}  // namespace

void Graphic::Register(ComponentRegistry& registry) {
    registry.Add<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const { return GetGameObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 screen) const {
    if (!raycastTarget || !IsActiveAndEnabled()) return false;
    const RectTransform* rt = GetRectTransform();
    return rt && rt->ScreenRect().Contains(screen) && CanvasGroup::GroupsBlockRaycasts(GetGameObject());
}

Color Graphic::DrawColor() const {
    Color c = color;
    c.a = std::clamp(c.a * m_fadeAlpha * CanvasGroup::GroupAlpha(GetGameObject()), 0.0f, 1.0f);
    return c;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (duration <= 0 || alpha == m_fadeAlpha) {
        m_fadeAlpha = alpha;
        m_fading = false;
        return;
    }
    m_fadeFrom = m_fadeAlpha;
    m_fadeTo = alpha;
    m_fadeDuration = duration;
    m_fadeElapsed = 0;
    m_fadeIgnoresTimeScale = ignoreTimeScale;
    m_fading = true;
}

void Graphic::Update() {
    if (!m_fading) return;
    const Time& time = GetEngine().GetTime();
    m_fadeElapsed += m_fadeIgnoresTimeScale ? time.UnscaledDeltaSeconds() : time.DeltaSeconds();
    if (m_fadeElapsed + FADE_EPSILON >= m_fadeDuration) {
        m_fadeAlpha = m_fadeTo;
        m_fading = false;
        return;
    }
    const auto t = static_cast<float>(m_fadeElapsed / m_fadeDuration);
    m_fadeAlpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
}

}  // namespace engine
