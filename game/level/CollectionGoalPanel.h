#pragma once
// One panel of a row of collection goals: the sprite of the piece to collect and how many of
// it are still missing. The UI manager's layout hands each panel its goal.
//
//   panel->collectionGoal = goal;
//   panel->SetupPanel();    // sprite and number
//   panel->UpdatePanel();   // number only, after a cleared piece

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/CollectionGoal.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class CollectionGoalPanel : public engine::Component {
public:
    engine::Ref<CollectionGoal> collectionGoal;
    engine::Ref<engine::Text> numberLeftText;
    engine::Ref<engine::Image> templateImage;

    void Start() override;

    void SetupPanel();
    void UpdatePanel();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
