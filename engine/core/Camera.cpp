/*
 * Converts between world units and logical screen pixels with one scale, keeping the camera's
 * position at the screen's centre and flipping y.
 */
#include "engine/core/Camera.h"

#include "engine/core/DrawList.h"
#include "engine/core/GameObject.h"

namespace engine {

float Camera::PixelsPerUnit() const {
    // Size 5 gives 960 / 10 = 96 pixels per unit; zero or less gives 1, which keeps the divisions
    // above zero.
    return orthographicSize > 0 ? Screen::HEIGHT / (2 * orthographicSize) : 1;
}

float Camera::WorldWidth() const { return Screen::WIDTH / PixelsPerUnit(); }

Vec2 Camera::WorldToScreen(Vec3 world) const {
    const Vec3 c = GetGameObject().GetTransform().Position();
    const float ppu = PixelsPerUnit();
    return {Screen::WIDTH / 2 + (world.x - c.x) * ppu, Screen::HEIGHT / 2 - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    const Vec3 c = GetGameObject().GetTransform().Position();
    const float ppu = PixelsPerUnit();
    return {c.x + (screen.x - Screen::WIDTH / 2) / ppu, c.y - (screen.y - Screen::HEIGHT / 2) / ppu, 0};
}

}  // namespace engine
