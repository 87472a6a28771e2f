/*
 * Copies a collection goal's look and remaining count into a panel's image and text. The goal is
 * read afresh on each call and nothing is kept here, so the panel shows an old number until
 * SetupPanel or UpdatePanel runs again.
 */
#include "game/level/CollectionGoalPanel.h"

#include <string>

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void CollectionGoalPanel::Start() { SetupPanel(); }

void CollectionGoalPanel::SetupPanel() {
    // All three references must be set, or the panel is left as it was. Start comes through here
    // too, so a goal assigned after Start needs its own SetupPanel call.
    if (!collectionGoal || !numberLeftText || !templateImage) return;
    // Read from the template's data: the goal's own copy is only there once its scene started.
    if (const std::optional<TemplateSprite> look = collectionGoal->TemplateSpriteRenderer()) {
        templateImage->sprite = look->sprite;
        templateImage->color = look->color;
    }
    numberLeftText->SetText(std::to_string(collectionGoal->numberToCollect));
}

void CollectionGoalPanel::UpdatePanel() {
    if (collectionGoal && numberLeftText) numberLeftText->SetText(std::to_string(collectionGoal->numberToCollect));
}

void CollectionGoalPanel::Register(engine::ComponentRegistry& registry) {
    registry.Add<CollectionGoalPanel>("CollectionGoalPanel")
        .Field("collectionGoal", &CollectionGoalPanel::collectionGoal)
        .Field("numberLeftText", &CollectionGoalPanel::numberLeftText)
        .Field("templateImage", &CollectionGoalPanel::templateImage)
        .Action("SetupPanel", &CollectionGoalPanel::SetupPanel)
        .Action("UpdatePanel", &CollectionGoalPanel::UpdatePanel);
}

}  // namespace orbita
