#include "game/level/UIManager.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void UIManager::Awake() {
    Singleton<UIManager>::Awake();
    if (IsDuplicate()) return;
    // Both must be live while the level runs, whatever their state in the scene.
    if (messageWindow) messageWindow->GetGameObject().SetActive(true);
    if (screenFader) screenFader->GetGameObject().SetActive(true);
}

void UIManager::EnableTimer(bool) {
    // The countdown display switches here once it exists.
}

void UIManager::EnableMovesCounter(bool state) {
    if (movesCounter) movesCounter->SetActive(state);
}

void UIManager::EnableCollectionGoalLayout(bool state) {
    if (collectionGoalLayout) collectionGoalLayout->SetActive(state);
}

void UIManager::Register(engine::ComponentRegistry& registry) {
    registry.Add<UIManager>("UIManager")
        .Field("collectionGoalLayout", &UIManager::collectionGoalLayout)
        .Field("collectionGoalBaseWidth", &UIManager::collectionGoalBaseWidth)
        .Field("screenFader", &UIManager::screenFader)
        .Field("levelNameText", &UIManager::levelNameText)
        .Field("movesLeftText", &UIManager::movesLeftText)
        .Field("messageWindow", &UIManager::messageWindow)
        .Field("movesCounter", &UIManager::movesCounter)
        .Action("EnableTimer", &UIManager::EnableTimer)
        .Action("EnableMovesCounter", &UIManager::EnableMovesCounter);
}

}  // namespace orbita
