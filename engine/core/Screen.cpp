/*
 * Fits the logical screen to a viewport, settling the height first because the scale and the room
 * for insets derive from it.
 */
#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {

Screen Screen::ForViewport(double width, double height, double insetTop, double insetBottom) {
    Screen s;
    // Negated so that NaN also gets the default screen.
    if (!(width > 0) || !(height > 0)) return s;
    const double perUnit = WIDTH / width;
    s.height = static_cast<float>(std::clamp(height * perUnit, double{DESIGN_HEIGHT}, double{MAX_HEIGHT}));
    // A viewport wider than 9:16 shows the design height, letterboxed at its sides.
    const double scale = ScaleIn(s, width, height);
    const double top = std::max(0.0, insetTop) * scale;
    const double bottom = std::max(0.0, insetBottom) * scale;
    const double room = s.height - DESIGN_HEIGHT;
    // At height 1200, insets of 150 each exceed the room of 240 and shrink to 120.
    const double shrink = top + bottom > room ? room / (top + bottom) : 1;
    s.safeTop = static_cast<float>(top * shrink);
    s.safeBottom = static_cast<float>(bottom * shrink);
    return s;
}

double Screen::ScaleIn(const Screen& screen, double width, double height) {
    // The larger ratio fits both axes: height 960 in 1000 by 1000 takes 0.96 over 0.54.
    return std::max(WIDTH / width, screen.height / height);
}

}  // namespace engine
