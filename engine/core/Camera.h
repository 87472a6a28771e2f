#pragma once
// An orthographic camera over the world: `orthographicSize` world units from the centre of the
// screen to its top edge on the 540 × 960 design screen; a taller screen shows more world above
// and below at the same scale.

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.05f, 0.05f, 0.12f, 1};

    float PixelsPerUnit() const;
    // World height and width that the screen shows.
    float WorldHeight() const { return orthographicSize * 2; }
    float WorldWidth() const;
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;

private:
    float ScreenHeight() const;
};

}  // namespace engine
