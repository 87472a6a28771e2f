#pragma once
// The HUD's score bar: fills with the level's score up to the highest threshold, with a star
// marker placed along it at each threshold. It lights the stars the score reaches and keeps
// their number under "scoreStars" for the level end.
//
//   meter->SetupStars(goal);                            // at scene start
//   meter->UpdateScoreMeter(score, goal->scoreStars);   // after every scoring event
//
// Choices of our own:
// - Star indexes beyond the marker array are skipped like empty entries: a level with more
//   thresholds than markers lights what it has.
// - A goal without thresholds places nothing, and a highest threshold of 0 or less shows the
//   bar full for any score from it on, instead of dividing by it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "game/level/ScoreStar.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LevelGoal;

class ScoreMeter : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;
    // One per threshold, in threshold order.
    std::vector<engine::Ref<ScoreStar>> scoreStars{3};

    void Awake() override;

    void SetupStars(LevelGoal* levelGoal);
    void UpdateScoreMeter(int score, int starCount);

    int MaxScore() const { return m_maxScore; }
    // The bar's fill, 0 to 1; 0 until the meter has a goal.
    float Fill() const;

    static void Register(engine::ComponentRegistry& registry);

private:
    float Share(int score) const;

    engine::Ref<LevelGoal> m_levelGoal;
    int m_maxScore = 0;
};

}  // namespace orbita
