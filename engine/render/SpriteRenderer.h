#pragma once
// Draws a sprite in the world, centred on its object, tinted by `color`.

#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/DrawList.h"

namespace engine {

class SpriteRenderer : public Component, public Drawable {
public:
    SpriteRef sprite;
    Color color;
    int sortingOrder = 0;

    Layer DrawLayer() const override { return Layer::World; }
    int SortingOrder() const override { return sortingOrder; }
    void Draw(DrawList& out) const override;
    // Everything it keeps is in its fields.
    bool IsReusable() const override { return typeid(*this) == typeid(SpriteRenderer); }
};

}  // namespace engine
