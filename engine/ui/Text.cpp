/*
 * Turns a label into one text draw item per Draw call, with its rectangle, rotation, colour and
 * style. An empty text or an absent RectTransform adds nothing to the list.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::Register(ComponentRegistry& registry) {
    registry.Add<Text>("Text")
        .Base(registry.Get("Graphic"))
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Action("SetText", &Text::SetText);
}

void Text::Draw(DrawList& out) const {
    const RectTransform* rt = GetRectTransform();
    if (!rt || text.empty()) return;
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    // This rectangle already has the scales applied, so the font size below must be scaled to
    // match: 24 at a scale of 1.5 becomes 36. The absolute value keeps the size positive under a
    // mirroring scale.
    item.rect = rt->ScreenRect();
    item.rotation = GetGameObject().GetTransform().Rotation();
    item.color = DrawColor();
    item.text = text;
    // A popping label grows with its rectangle.
    item.fontSize = fontSize * std::abs(rt->ScreenScale().y);
    item.align = alignment;
    item.bold = bold;
    out.items.push_back(std::move(item));
}

}  // namespace engine
