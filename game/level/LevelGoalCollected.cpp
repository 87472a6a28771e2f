/*
 * Combines the piece count with the base class's score tests: a win and an early end both need the
 * pieces, while spent moves or seconds end the level whatever was collected.
 */
#include "game/level/LevelGoalCollected.h"

#include <algorithm>

#include "game/common/Saturating.h"
#include "game/level/UIManager.h"

namespace orbita {

bool LevelGoalCollected::IsWinner() const { return ScoreReachesFirstGoal() && AreGoalsComplete(collectionGoals); }

bool LevelGoalCollected::IsGameOver() const {
    return (AreGoalsComplete(collectionGoals) && ScoreReachesLastGoal()) || CounterLeft() <= 0;
}

void LevelGoalCollected::UpdateUI() {
    if (UIManager* ui = UIManager::Instance()) ui->UpdateCollectionGoalLayout();
}

int LevelGoalCollected::PiecesToCollect() const {
    int total = 0;
    for (const auto& goal : collectionGoals) {
        // Clamping keeps a negative count from offsetting another goal: 5 and -2 give 5.
        if (goal) total = SaturatingAdd(total, std::max(goal->numberToCollect, 0));
    }
    return total;
}

bool LevelGoalCollected::AreGoalsComplete(const std::vector<engine::Ref<CollectionGoal>>& goals) {
    return std::all_of(goals.begin(), goals.end(),
                       [](const engine::Ref<CollectionGoal>& goal) { return goal && goal->numberToCollect == 0; });
}

}  // namespace orbita
