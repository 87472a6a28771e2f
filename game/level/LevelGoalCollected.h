#pragma once
// Collect given pieces and reach a score, counted in moves or in seconds as configured. Ends
// early only when every piece is collected and the last threshold is reached; otherwise it runs
// until its moves or seconds are spent, and is won if every piece is collected and the first
// threshold reached by then.

#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "game/level/CollectionGoal.h"
#include "game/level/LevelGoal.h"

namespace orbita {

class LevelGoalCollected : public LevelGoal {
public:
    // In display order. An empty entry keeps the goals from ever being complete.
    std::vector<engine::Ref<CollectionGoal>> collectionGoals;

    bool IsWinner() const override;
    bool IsGameOver() const override;

    // For every cleared piece: counts it for each goal, then refreshes the HUD's panels.
    template <class PiecePtr>
    void UpdateGoals(const PiecePtr& pieceToCheck) {
        if constexpr (!std::is_null_pointer_v<PiecePtr>) {
            if (pieceToCheck) {
                for (const auto& goal : collectionGoals) {
                    if (goal) goal->CollectPiece(pieceToCheck);
                }
            }
        }
        UpdateUI();
    }
    void UpdateUI();
    // The pieces every goal still asks for, together.
    int PiecesToCollect() const;
    // True when no entry is empty and none has pieces left; an array without entries is complete.
    static bool AreGoalsComplete(const std::vector<engine::Ref<CollectionGoal>>& goals);
};

}  // namespace orbita
