/*
 * Turns the level's thresholds into star places and its score into the bar's fill. SetupStars must
 * come first, since it keeps the goal and the highest threshold that the fill is measured against.
 * UpdateScoreMeter then activates the first starCount stars and stores that count; it does not put
 * stars out.
 */
#include "game/level/ScoreMeter.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelGoal.h"
#include "game/progress/Prefs.h"

namespace orbita {

// Overwrites a slider assigned earlier.
void ScoreMeter::Awake() { slider = GetGameObject().GetComponent<engine::Slider>(); }

void ScoreMeter::SetupStars(LevelGoal* levelGoal) {
    if (!levelGoal) return;
    m_levelGoal = levelGoal;
    const std::vector<int>& goals = levelGoal->scoreGoals;
    // The last entry is taken as the highest, so the thresholds must be in ascending order.
    m_maxScore = goals.empty() ? 0 : goals.back();
    const auto* barRect = slider ? slider->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
    const float w = barRect ? barRect->Size().x : 0;
    if (m_maxScore <= 0) return;
    for (std::size_t i = 0; i < goals.size() && i < scoreStars.size(); ++i) {
        ScoreStar* star = scoreStars[i].Get();
        auto* rect = star ? star->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) continue;
        // Measured from the bar's centre: the last star sits at its right end.
        const float x = w * static_cast<float>(goals[i]) / static_cast<float>(m_maxScore) - w * 0.5f;
        // A bar 300 wide with thresholds 100, 200 and 400 gives x = -75, 0 and 150.
        rect->anchoredPosition = {x, rect->anchoredPosition.y};
    }
}

void ScoreMeter::UpdateScoreMeter(int score, int starCount) {
    if (m_levelGoal && slider) slider->SetValue(Share(score));
    for (int i = 0; i < starCount && i < static_cast<int>(scoreStars.size()); ++i) {
        ScoreStar* star = scoreStars[static_cast<std::size_t>(i)].Get();
        if (!star) continue;
        star->Activate();
        // Every score change lands here; only a new count is worth a commit to disk.
        engine::SettingsStore& store = Prefs::Of(*this);
        // The whole count is stored, not the star's index, so the first star present writes it and
        // the later ones find it unchanged.
        if (!Prefs::Has(store, keys::SCORE_STARS) || Prefs::Get(store, keys::SCORE_STARS) != starCount) {
            Prefs::Set(store, keys::SCORE_STARS, starCount);
        }
    }
}

float ScoreMeter::Share(int score) const {
    if (m_maxScore <= 0) return score >= m_maxScore ? 1.0f : 0.0f;
    // May pass 1: 500 points against 400 give 1.25.
    return static_cast<float>(score) / static_cast<float>(m_maxScore);
}

float ScoreMeter::Fill() const { return slider ? slider->NormalizedValue() : 0.0f; }

void ScoreMeter::Register(engine::ComponentRegistry& registry) {
    registry.Add<ScoreMeter>("ScoreMeter").Field("scoreStars", &ScoreMeter::scoreStars);
}

}  // namespace orbita
