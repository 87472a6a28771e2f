#pragma once
// What a frame shows: a flat list of sprites, rectangles and texts in logical screen space
// (540 wide, Screen::height tall, y down), in drawing order. The engine builds it; a backend only draws it.

#include <string>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct DrawItem {
    enum class Kind { Sprite, Rect, Text };
    Kind kind = Kind::Rect;
    Rect rect;              // screen rectangle
    float rotation = 0;     // degrees, counter-clockwise, about the centre
    SpriteRef sprite;       // for Sprite
    Color color;            // tint, fill or text colour
    float radialFill = 1;   // 0..1, clockwise from the top; 1 draws the whole sprite
    std::string text;       // for Text, UTF-8
    float fontSize = 24;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

struct DrawList {
    Color background{0, 0, 0, 1};
    // The screen the items were laid out on.
    Screen screen;
    std::vector<DrawItem> items;
    void Clear() { items.clear(); }
    // Two frames that show the same; a backend may keep the last picture for the second.
    friend bool operator==(const DrawList&, const DrawList&) = default;
};

// A component that draws: the engine asks every active one for its items each frame.
class Drawable {
public:
    enum class Layer { World, Ui };
    virtual ~Drawable() = default;
    virtual Layer DrawLayer() const = 0;
    // World items are sorted by this, then by creation; UI items follow the hierarchy.
    virtual int SortingOrder() const { return 0; }
    virtual void Draw(DrawList& out) const = 0;
};

// A UI element that answers pointer rays at a screen point.
class RaycastTarget {
public:
    virtual ~RaycastTarget() = default;
    virtual bool HitTest(Vec2 screen) const = 0;
};

}  // namespace engine
