/*
 * Turns a sprite's world size into one screen-space draw item, using the object's scale and the
 * camera's pixels per unit. Without a main camera, an asset library or a known sprite, nothing is
 * added.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/data/AssetLibrary.h"
#include "engine/core/Camera.h"
#include "engine/core/EngineCore.h"

namespace engine {

void SpriteRenderer::Draw(DrawList& out) const {
    const Camera* cam = GetCore().MainCamera();
    const AssetLibrary* assets = GetCore().GetService<AssetLibrary>();
    const SpriteDesc* desc = assets ? assets->Sprite(sprite) : nullptr;
    if (!cam || !desc) return;
    const Transform& t = GetGameObject().GetTransform();
    const Vec3 scale = t.LossyScale();
    const float ppu = cam->PixelsPerUnit();
    // The sign of the scale is dropped: -2 draws like 2, not mirrored.
    const float w = desc->size.x * std::abs(scale.x) * ppu;
    const float h = desc->size.y * std::abs(scale.y) * ppu;
    const Vec2 centre = cam->WorldToScreen(t.Position());
    DrawItem item;
    item.kind = DrawItem::Kind::Sprite;
    item.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
    item.rotation = t.Rotation();
    item.sprite = sprite;
    item.color = color;
    out.items.push_back(std::move(item));
}

}  // namespace engine
