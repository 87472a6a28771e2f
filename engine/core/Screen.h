#pragma once

#include "engine/core/Math.h"

namespace engine {

// The logical screen: always 540 wide (the scaler matches the width), as tall as the viewport's
// aspect makes it, from 9:16 (960) to 9:21 (1260). The safe insets are the bands at the top and
// bottom that a notch, a status bar or a home bar covers, in logical pixels.
struct Screen {
    static constexpr float WIDTH = 540;
    static constexpr float DESIGN_HEIGHT = 960;
    static constexpr float MAX_HEIGHT = 1260;

    float height = DESIGN_HEIGHT;
    float safeTop = 0;
    float safeBottom = 0;

    // Edges included: a point on a letterbox bar is brought onto the nearest edge.
    constexpr bool Contains(Vec2 p) const { return p.x >= 0 && p.x <= WIDTH && p.y >= 0 && p.y <= height; }
    static constexpr bool ValidHeight(double h) { return h >= DESIGN_HEIGHT && h <= MAX_HEIGHT; }
    // Insets that leave the design height between them.
    constexpr bool ValidInsets() const {
        return safeTop >= 0 && safeBottom >= 0 && height - safeTop - safeBottom >= DESIGN_HEIGHT;
    }
    // The screen a viewport of that size (any unit) shows, with its insets in the same unit:
    // the height follows the aspect within 9:16 to 9:21; insets that would leave less than the
    // design height between them shrink alike.
    static Screen ForViewport(double width, double height, double insetTop = 0, double insetBottom = 0);
    // Logical pixels per viewport unit of that screen in that viewport (the smaller fit).
    static double ScaleIn(const Screen& screen, double width, double height);

    friend constexpr bool operator==(const Screen&, const Screen&) = default;
};

}  // namespace engine
