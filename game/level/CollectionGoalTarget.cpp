/*
 * Shows one list of objects and hides another, each through its own scene action; neither action
 * undoes the other or itself.
 */
#include "game/level/CollectionGoalTarget.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void CollectionGoalTarget::ShowMisteryLetter() {
    // Empty references are skipped here and below, so one unset slot does not keep the rest of the
    // list from switching.
    for (const auto& object : MisteryLetter) {
        if (object) object->SetActive(true);
    }
}

void CollectionGoalTarget::HideQuestionMarket() {
    for (const auto& object : QuestionMarket) {
        if (object) object->SetActive(false);
    }
}

void CollectionGoalTarget::Register(engine::ComponentRegistry& registry) {
    registry.Add<CollectionGoalTarget>("CollectionGoalTarget")
        .Field("MisteryLetter", &CollectionGoalTarget::MisteryLetter)
        .Field("QuestionMarket", &CollectionGoalTarget::QuestionMarket)
        .Action("ShowMisteryLetter", &CollectionGoalTarget::ShowMisteryLetter)
        .Action("HideQuestionMarket", &CollectionGoalTarget::HideQuestionMarket);
}

}  // namespace orbita
