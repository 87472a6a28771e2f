/*
 * Runs two independent fades, an alpha factor and a tint, and works out the drawn colour and the
 * pointer hits. Starting a fade records where it begins and asks for updates; Update advances each
 * on its own clock, and FollowFades drops the updates once both have ended.
 */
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

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void Graphic::Register(ComponentRegistry& registry) {
    registry.Add<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const { return GetGameObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 screen) const {
    if (!raycastTarget || !IsActiveAndEnabled()) return false;
    const RectTransform* rt = GetRectTransform();
    // Alpha plays no part, so a graphic faded to 0 still catches presses.
    return rt && rt->ScreenRect().Contains(screen) && CanvasGroup::GroupsBlockRaycasts(GetGameObject());
}

Color Graphic::DrawColor() const {
    Color c = TintedColor();
    // A tint alpha of 0.8, a fade of 0.5 and groups of 0.5 draw at 0.2.
    c.a = std::clamp(c.a * m_fadeAlpha * CanvasGroup::GroupAlpha(GetGameObject()), 0.0f, 1.0f);
    return c;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Asking for the alpha it already has also stops a fade under way, which then rests there.
    if (duration <= 0 || alpha == m_fadeAlpha) {
        m_fadeAlpha = alpha;
        m_fading = false;
        FollowFades();
        return;
    }
    m_fadeFrom = m_fadeAlpha;
    m_fadeTo = alpha;
    m_fadeDuration = duration;
    m_fadeElapsed = 0;
    m_fadeIgnoresTimeScale = ignoreTimeScale;
    m_fading = true;
    FollowFades();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    // Read before m_tint changes, so a new fade starts from the colour now shown, even halfway
    // through another.
    m_tintFrom = TintedColor();
    m_tintTo = target;
    if (duration <= 0) {
        m_tint = target;
        // A tint equal to `color` is dropped, so later changes to `color` show again.
        m_tinted = !(target == color);
        m_tinting = false;
        FollowFades();
        return;
    }
    // TintedColor returns m_tint from here on; without this an old tint could be drawn until the
    // next Update.
    m_tint = m_tintFrom;
    m_tinted = true;
    m_tintDuration = duration;
    m_tintElapsed = 0;
    m_tintIgnoresTimeScale = ignoreTimeScale;
    m_tinting = true;
    FollowFades();
}

void Graphic::Update() {
    const Time& time = GetEngine().GetTime();
    if (m_fading) AdvanceAlphaFade(m_fadeIgnoresTimeScale ? time.UnscaledDeltaSeconds() : time.DeltaSeconds());
    if (m_tinting) AdvanceColorFade(m_tintIgnoresTimeScale ? time.UnscaledDeltaSeconds() : time.DeltaSeconds());
    FollowFades();
}

// Only a fade needs the frame: a still graphic is in no update list.
void Graphic::FollowFades() { SetWantsUpdate(m_fading || m_tinting); }

void Graphic::AdvanceAlphaFade(double dt) {
    m_fadeElapsed += dt;
    // The end value is assigned, not computed, so rounding cannot leave the fade just short of it.
    if (m_fadeElapsed + FADE_EPSILON >= m_fadeDuration) {
        m_fadeAlpha = m_fadeTo;
        m_fading = false;
        return;
    }
    const auto t = static_cast<float>(m_fadeElapsed / m_fadeDuration);
    // From 1 to 0 over 2 seconds, 0.5 seconds in gives t = 0.25 and an alpha of 0.75.
    m_fadeAlpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
}

void Graphic::AdvanceColorFade(double dt) {
    m_tintElapsed += dt;
    if (m_tintElapsed + FADE_EPSILON >= m_tintDuration) {
        m_tint = m_tintTo;
        m_tinting = false;
        m_tinted = !(m_tintTo == color);
        return;
    }
    m_tint = Lerp(m_tintFrom, m_tintTo, static_cast<float>(m_tintElapsed / m_tintDuration));
}

}  // namespace engine
