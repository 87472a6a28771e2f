#pragma once
// Holds the level's HUD pieces, its message window and its screen fader.

#include <vector>

#include "engine/ui/Text.h"
#include "game/level/CollectionGoalPanel.h"
#include "game/level/MessageWindow.h"
#include "game/level/ScoreMeter.h"
#include "game/level/ScreenFader.h"
#include "game/level/Timer.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class UIManager : public Singleton<UIManager> {
public:
    engine::Ref<engine::GameObject> collectionGoalLayout;
    int collectionGoalBaseWidth = 125;
    // Declared for the HUD's panels; the layouts find their panels in the hierarchy instead.
    std::vector<engine::Ref<CollectionGoalPanel>> m_collectionGoalPanels;
    engine::Ref<ScreenFader> screenFader;
    engine::Ref<engine::Text> levelNameText;
    engine::Ref<engine::Text> movesLeftText;
    engine::Ref<ScoreMeter> scoreMeter;
    engine::Ref<MessageWindow> messageWindow;
    engine::Ref<engine::GameObject> movesCounter;
    engine::Ref<Timer> timer;

    void Awake() override;

    void EnableTimer(bool state);
    void EnableMovesCounter(bool state);
    void EnableCollectionGoalLayout(bool state);

    // The rows of collection panels (UIManagerCollectionLayout.cpp): the row is sized to the
    // goals, each panel found in the row gets one goal, the panels left over are switched off.
    void SetupCollectionGoalLayout(const std::vector<engine::Ref<CollectionGoal>>& collectionGoals,
                                   const engine::Ref<engine::GameObject>& goalLayout, int spacingWidth);
    void SetupCollectionGoalLayout(const std::vector<engine::Ref<CollectionGoal>>& collectionGoals);
    void UpdateCollectionGoalLayout(const engine::Ref<engine::GameObject>& goalLayout);
    void UpdateCollectionGoalLayout();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
