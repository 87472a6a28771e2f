// The UI manager's rows of collection panels: the HUD's, refreshed after every cleared piece,
// and the goal window's, which keeps the numbers of the level's start.

#include "engine/ui/RectTransform.h"
#include "game/level/UIManager.h"

namespace orbita {

namespace {
// In hierarchy order, the row itself first; switched-off panels are not found again.
std::vector<CollectionGoalPanel*> PanelsOf(engine::GameObject& goalLayout) {
    return goalLayout.GetComponentsInChildren<CollectionGoalPanel>();
}
}  // namespace

void UIManager::SetupCollectionGoalLayout(const std::vector<engine::Ref<CollectionGoal>>& collectionGoals,
                                          const engine::Ref<engine::GameObject>& goalLayout, int spacingWidth) {
    engine::GameObject* layout = goalLayout.Get();
    if (collectionGoals.empty() || !layout) return;
    if (auto* rect = layout->GetComponent<engine::RectTransform>()) {
        const float width = static_cast<float>(spacingWidth) * static_cast<float>(collectionGoals.size());
        rect->SetSize({width, rect->Size().y});
    }
    const std::vector<CollectionGoalPanel*> panels = PanelsOf(*layout);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        CollectionGoalPanel* panel = panels[i];
        // An empty goal between two set ones leaves a gap: goals go to panels by
        // index.
        if (i < collectionGoals.size() && collectionGoals[i]) {
            panel->GetGameObject().SetActive(true);
            panel->collectionGoal = collectionGoals[i];
            panel->SetupPanel();
        } else {
            panel->GetGameObject().SetActive(false);
        }
    }
}

void UIManager::SetupCollectionGoalLayout(const std::vector<engine::Ref<CollectionGoal>>& collectionGoals) {
    SetupCollectionGoalLayout(collectionGoals, collectionGoalLayout, collectionGoalBaseWidth);
}

void UIManager::UpdateCollectionGoalLayout(const engine::Ref<engine::GameObject>& goalLayout) {
    engine::GameObject* layout = goalLayout.Get();
    if (!layout) return;
    for (CollectionGoalPanel* panel : PanelsOf(*layout)) {
        if (panel->IsActiveAndEnabled()) panel->UpdatePanel();
    }
}

void UIManager::UpdateCollectionGoalLayout() { UpdateCollectionGoalLayout(collectionGoalLayout); }

}  // namespace orbita
