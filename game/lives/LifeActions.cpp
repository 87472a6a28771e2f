#include "game/lives/LifeActions.h"

#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"

namespace orbita::LifeActions {

void Run(LivesManager& lives, const LifeAction& action) {
    const bool yes = (lives.*action.question)();
    if (yes) (lives.*action.action)();
    // Shown in developer mode only, written always: the runner reads it either way.
    engine::GameObject* holder = lives.GetEngine().FindIncludingInactive(TEXT_DEBUG);
    if (auto* text = holder ? holder->GetComponent<engine::Text>() : nullptr) {
        text->SetText(std::string(yes ? action.yes : action.no));
    }
}

}  // namespace orbita::LifeActions
