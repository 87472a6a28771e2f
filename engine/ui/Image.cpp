/*
 * Turns an image component into one draw item per Draw call. Draw takes the screen rectangle from
 * the RectTransform, chooses a sprite or a plain rectangle, narrows it to the sprite's proportions
 * if asked, adds the radial share and appends the item to the list. Without a RectTransform it
 * appends nothing.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Shrinks `rect` (screen space) to the aspect of `size`, keeping the pivot's point in place.
Rect FitAspect(Rect rect, Vec2 size, Vec2 pivot) {
    if (size.x <= 0 || size.y <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
    const float aspect = size.x / size.y;
    // A sprite wider in proportion than the rectangle keeps the full width and loses height;
    // otherwise it keeps the height. A 100 by 100 sprite in a 300 by 100 rectangle becomes 100
    // wide, and a pivot x of 0.5 moves it right by 100.
    if (aspect > rect.w / rect.h) {
        const float h = rect.w / aspect;
        rect.y += (rect.h - h) * (1 - pivot.y);  // pivot y counts upward, screen y downward
        rect.h = h;
    } else {
        const float w = rect.h * aspect;
        rect.x += (rect.w - w) * pivot.x;
        rect.w = w;
    }
    return rect;
}
}  // namespace

void Image::Register(ComponentRegistry& registry) {
    registry.Add<Image>("Image")
        .Base(registry.Get("Graphic"))
        .Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillMethod", &Image::fillMethod)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::Draw(DrawList& out) const {
    const RectTransform* rt = GetRectTransform();
    if (!rt) return;
    DrawItem item;
    item.rect = rt->ScreenRect();
    item.rotation = GetGameObject().GetTransform().Rotation();
    item.color = DrawColor();
    if (sprite) {
        item.kind = DrawItem::Kind::Sprite;
        item.sprite = sprite;
        if (const SpriteDesc* desc = GetEngine().Assets().Sprite(sprite); desc && preserveAspect) {
            item.rect = FitAspect(item.rect, desc->size, rt->pivot);
        }
    } else {
        item.kind = DrawItem::Kind::Rect;
    }
    if (fillMethod == ImageFill::Radial360) item.radialFill = std::clamp(fillAmount, 0.0f, 1.0f);
    out.items.push_back(std::move(item));
}

}  // namespace engine
