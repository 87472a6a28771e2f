#pragma once
// Holds the three booster count texts of a scene for the controls that refresh them; it has no
// behaviour of its own.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class UpdateBooster : public engine::Component {
public:
    engine::Ref<engine::Text> boosterHandCantText;
    engine::Ref<engine::Text> boosterTimeCantText;
    engine::Ref<engine::Text> boosterrayCantText;

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
