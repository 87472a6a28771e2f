/*
 * Switches one referenced object on or off. Each method looks `target` up at the moment of the
 * call and does nothing when there is no such object; Register exposes the three as actions that
 * scene data can name.
 */
#include "engine/ui/PanelSwitch.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

void PanelSwitch::Show() {
    if (GameObject* o = target.Get()) o->SetActive(true);
}

void PanelSwitch::Hide() {
    if (GameObject* o = target.Get()) o->SetActive(false);
}

void PanelSwitch::Toggle() {
    if (GameObject* o = target.Get()) o->SetActive(!o->ActiveSelf());
}

void PanelSwitch::Register(ComponentRegistry& registry) {
    registry.Add<PanelSwitch>("PanelSwitch")
        .Field("target", &PanelSwitch::target)
        .Action("Show", &PanelSwitch::Show)
        .Action("Hide", &PanelSwitch::Hide)
        .Action("Toggle", &PanelSwitch::Toggle);
}

}  // namespace engine
