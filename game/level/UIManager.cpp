/*
 * Switches the HUD's parts on and off by their game objects, and wakes the message window and the
 * fader when the level's scene starts. Each reference is optional: a scene that leaves one unset
 * simply has no such part to switch.
 */
#include "game/level/UIManager.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void UIManager::Awake() {
    // The base must run first, because the duplicate test below relies on what it has settled.
    Singleton<UIManager>::Awake();
    // A duplicate stops here and leaves the window and the fader it refers to as they are.
    if (IsDuplicate()) return;
    // Both must be live while the level runs, whatever their state in the scene.
    if (messageWindow) messageWindow->GetGameObject().SetActive(true);
    if (screenFader) screenFader->GetGameObject().SetActive(true);
}

// The whole game object is switched, not just the timer component.
void UIManager::EnableTimer(bool state) {
    if (timer) timer->GetGameObject().SetActive(state);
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
        .Field("scoreMeter", &UIManager::scoreMeter)
        .Field("messageWindow", &UIManager::messageWindow)
        .Field("movesCounter", &UIManager::movesCounter)
        .Field("timer", &UIManager::timer)
        .Action("EnableTimer", &UIManager::EnableTimer)
        .Action("EnableCollectionGoalLayout", &UIManager::EnableCollectionGoalLayout)
        .Action("EnableMovesCounter", &UIManager::EnableMovesCounter);
}

}  // namespace orbita
