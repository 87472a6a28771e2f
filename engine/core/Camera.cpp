#include "engine/core/Camera.h"

#include "engine/core/DrawList.h"
#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"

namespace engine {

// The size is of the design screen: a taller one shows more of the world above and below, at
// the same scale, as the UI's scaler matches the width.
float Camera::PixelsPerUnit() const {
    return orthographicSize > 0 ? Screen::DESIGN_HEIGHT / (2 * orthographicSize) : 1;
}

float Camera::ScreenHeight() const { return GetCore().GetInput().GetScreen().height; }

float Camera::WorldWidth() const { return Screen::WIDTH / PixelsPerUnit(); }

Vec2 Camera::WorldToScreen(Vec3 world) const {
    const Vec3 c = GetGameObject().GetTransform().Position();
    const float ppu = PixelsPerUnit();
    return {Screen::WIDTH / 2 + (world.x - c.x) * ppu, ScreenHeight() / 2 - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    const Vec3 c = GetGameObject().GetTransform().Position();
    const float ppu = PixelsPerUnit();
    return {c.x + (screen.x - Screen::WIDTH / 2) / ppu, c.y - (screen.y - ScreenHeight() / 2) / ppu, 0};
}

}  // namespace engine
