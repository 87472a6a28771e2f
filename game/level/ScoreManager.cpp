#include "game/level/ScoreManager.h"

#include <algorithm>
#include <string>

#include "game/common/Saturating.h"
#include "game/progress/Prefs.h"
#include "game/progress/SaveManager.h"

namespace orbita {

void ScoreManager::Start() {
    auto& store = Prefs::Of(*this);
    m_scoreCoinValue = Prefs::Get(store, keys::COIN_VALUE);
    m_scoreEnergyValue = Prefs::Get(store, keys::ENERGY_VALUE);
    UpdateScoreText(0);
    UpdateScoreCoin(m_scoreCoinValue);
    UpdateScoreEnergy(m_scoreEnergyValue);
    // Presence, not value: a player who spent every coin keeps 0.
    if (!Prefs::Has(store, keys::LIFE)) Prefs::Set(store, keys::LIFE, STARTING_HEARTS);
    if (!Prefs::Has(store, keys::COIN_VALUE)) Prefs::Set(store, keys::COIN_VALUE, STARTING_COINS);
    // Read again so that a new player sees the starting amounts at once.
    Show(scoreCoinText, Prefs::Get(store, keys::COIN_VALUE));
    Show(lifeHearth, Prefs::Get(store, keys::LIFE));
}

void ScoreManager::AddScore(int value) {
    m_currentScore = SaturatingAdd(m_currentScore, value);
    // Earlier counters keep running: a burst of points makes the number run faster.
    StartRoutine(CountScoreRoutine(), "CountScoreRoutine");
}

engine::Routine ScoreManager::CountScoreRoutine() {
    for (int steps = 0; m_counterValue < m_currentScore && steps < MAX_COUNT_STEPS; ++steps) {
        // The last step may pass the score for one frame; the end below lands on it exactly.
        m_counterValue = SaturatingAdd(m_counterValue, m_increment);
        UpdateScoreText(m_counterValue);
        co_await engine::NextFrame{};
    }
    m_counterValue = m_currentScore;
    UpdateScoreText(m_counterValue);
}

void ScoreManager::UpdateScoreText(int scoreValue) { Show(scoreText, scoreValue); }

void ScoreManager::UpdateHighScoreText(int scoreValue) { Show(highScoreText, scoreValue); }

void ScoreManager::UpdateScoreCoin(int scoreValue) { Show(scoreCoinText, scoreValue); }

void ScoreManager::UpdateScoreEnergy(int scoreValue) { Show(scoreEnergyText, scoreValue); }

void ScoreManager::UpdateScoreHearthText(int /*scoreValue*/) {
    SaveManager* save = SaveManager::Instance();
    if (!save) return;
    save->SaveLife(1);
    Show(lifeHearth, save->LoadLife());
}

void ScoreManager::SetHighScore(int highScore) {
    auto& store = Prefs::Of(*this);
    const int best = std::max(Prefs::Get(store, keys::HI_SCORE), highScore);
    Prefs::Set(store, keys::HI_SCORE, best);
    UpdateHighScoreText(best);
}

void ScoreManager::ShowHighScore() { UpdateHighScoreText(Prefs::Get(Prefs::Of(*this), keys::HI_SCORE)); }

void ScoreManager::AddFreeEnergy() { AddEnergy(FREE_ENERGY); }

void ScoreManager::Add03Energy() { AddEnergy(SMALL_ENERGY); }

void ScoreManager::AddEnergy(int amount) {
    auto& store = Prefs::Of(*this);
    // A missing key reads 0, so a new player's first gift stores the amount itself.
    Prefs::Add(store, keys::ENERGY_VALUE, amount);
    UpdateScoreEnergy(Prefs::Get(store, keys::ENERGY_VALUE));
}

void ScoreManager::AddCoin(int coinToAdd) {
    auto& store = Prefs::Of(*this);
    Prefs::Add(store, keys::COIN_VALUE, coinToAdd);
    UpdateScoreCoin(Prefs::Get(store, keys::COIN_VALUE));
}

void ScoreManager::Show(const engine::Ref<engine::Text>& text, int value) {
    if (text) text->SetText(std::to_string(value));
}

}  // namespace orbita
