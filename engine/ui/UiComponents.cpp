/*
 * Registers the engine's UI component classes with one registry, by calling the Register method of
 * each in turn. The order matters where one class builds on another's registration.
 */
#include "engine/ui/UiComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DeveloperOnly.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelSwitch.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    RectTransform::Register(registry);
    CanvasGroup::Register(registry);
    // Graphic first: Text and Image take over its fields.
    Graphic::Register(registry);
    // Text and Image both look up "Graphic" in the registry to name it as their base, so neither
    // call may move above Graphic's.
    Text::Register(registry);
    Image::Register(registry);
    Button::Register(registry);
    Slider::Register(registry);
    Scrollbar::Register(registry);
    ScrollRect::Register(registry);
    PanelSwitch::Register(registry);
    DeveloperOnly::Register(registry);
}

}  // namespace engine
