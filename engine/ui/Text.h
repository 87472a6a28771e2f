#pragma once
// Text: a UTF-8 label drawn inside its rectangle. Unlike other graphics it lets pointer rays
// through by default, so a label on a button does not hide the button.

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAlignNames.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 24;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;

    static void Register(ComponentRegistry& registry);

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    void Draw(DrawList& out) const override;
};

}  // namespace engine
