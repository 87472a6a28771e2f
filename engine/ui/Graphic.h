#pragma once
// Graphic: the base of everything the UI draws (texts, images). It is laid out by the
// RectTransform on its object (without one it draws and answers nothing), tinted by `color`,
// faded by CrossFadeAlpha and by the canvas groups above it, and answers pointer rays over
// its rectangle. A bare Graphic draws nothing: an invisible area that catches presses.

#include "engine/core/Component.h"
#include "engine/core/DrawList.h"

namespace engine {

class ComponentRegistry;
class RectTransform;

class Graphic : public Component, public Drawable, public RaycastTarget {
public:
    Color color;
    bool raycastTarget = true;

    static void Register(ComponentRegistry& registry);

    Layer DrawLayer() const override { return Layer::Ui; }
    void Draw(DrawList&) const override {}
    bool HitTest(Vec2 screen) const override;

    // Fades an extra alpha factor from where it stands to `alpha` over `duration` seconds of
    // scaled time, or of real time when `ignoreTimeScale`; 0 seconds sets it at once. It
    // advances in this graphic's Update, so it pauses while the object is inactive.
    Graphic() { SetWantsUpdate(false); }
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float CurrentFadeAlpha() const { return m_fadeAlpha; }
    // Fades the colour drawn from where it stands to `target` (alpha included) the same way;
    // `color` itself stays, so a flash can fade back to it. A fade that ends on `color` ends
    // the tint.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale);
    // The colour the graphic is tinted to, before the alpha fade and the canvas groups.
    Color TintedColor() const { return m_tinted ? m_tint : color; }

    // Final: the fade lives here, and a subclass that replaced it would stop every fade.
    void Update() final;

    RectTransform* GetRectTransform() const;
    // The colour as drawn: its alpha times the fade and the canvas groups above.
    Color DrawColor() const;

private:
    void FollowFades();
    void AdvanceAlphaFade(double dt);
    void AdvanceColorFade(double dt);

    float m_fadeAlpha = 1;
    float m_fadeFrom = 1;
    float m_fadeTo = 1;
    double m_fadeDuration = 0;
    double m_fadeElapsed = 0;
    bool m_fading = false;
    bool m_fadeIgnoresTimeScale = false;
    // The colour cross-fade: while m_tinted, m_tint is drawn in place of `color`.
    bool m_tinted = false;
    Color m_tint;
    Color m_tintFrom;
    Color m_tintTo;
    double m_tintDuration = 0;
    double m_tintElapsed = 0;
    bool m_tinting = false;
    bool m_tintIgnoresTimeScale = false;
};

}  // namespace engine
