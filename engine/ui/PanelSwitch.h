#pragma once
// Shows and hides one object from a button: a settings panel, a confirmation.
//
//   {"type":"PanelSwitch","target":"SettingsPanel"}   // then onClick: PanelSwitch.Toggle

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

class PanelSwitch : public Component {
public:
    Ref<GameObject> target;

    void Show();
    void Hide();
    void Toggle();

    static void Register(ComponentRegistry& registry);
};

}  // namespace engine
