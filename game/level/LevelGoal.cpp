#include "game/level/LevelGoal.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Engine.h"
#include "game/common/Saturating.h"
#include "game/level/LevelGoalScored.h"
#include "game/level/ScoreManager.h"
#include "game/level/UIManager.h"

namespace orbita {

namespace {
constexpr const char* OUT_OF_ORDER_WARNING = "LEVELGOAL Setup score goals in increasing order!";
}  // namespace

LevelGoal* LevelGoal::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    if (LevelGoal* live = m_registered.For(engine).Get()) return live;
    if (!engine) return nullptr;
    // A goal found before its creation hook has run registers itself when the hook runs.
    if (LevelGoal* found = engine->FindObjectOfType<LevelGoal>()) return found;
    return engine->CreateObject("LevelGoal")->AddComponent<LevelGoalScored>();
}

void LevelGoal::Awake() {
    Singleton::Awake();
    if (IsDuplicate()) return;
    m_registered.For(&GetEngine()) = this;
}

void LevelGoal::Start() {
    Init();
    if (levelCounter == LevelCounter::Timer) {
        m_maxTime = timeLeft;
        InitTimerDisplay();
    }
}

void LevelGoal::Init() {
    scoreStars = 0;
    engine::Log& log = GetEngine().GetLog();
    if (scoreGoals.empty()) {
        log.Warning("LEVELGOAL \"" + GetGameObject().Name() +
                    "\" has no score goals: no score wins the level or ends it early");
    }
    // Reported, not corrected: the level runs with the thresholds as configured.
    for (std::size_t i = 0; i + 1 < scoreGoals.size(); ++i) {
        if (scoreGoals[i + 1] < scoreGoals[i]) log.Warning(OUT_OF_ORDER_WARNING);
    }
}

int LevelGoal::UpdateScore(int score) const {
    // The walk stops at the first threshold above the score, even when later ones are lower.
    const auto above = std::find_if(scoreGoals.begin(), scoreGoals.end(), [score](int goal) { return goal > score; });
    return static_cast<int>(above - scoreGoals.begin());
}

void LevelGoal::UpdateScoreStars(int score) { scoreStars = UpdateScore(score); }

void LevelGoal::StartCountdown() { StartRoutine(CountdownRoutine(), "CountdownRoutine"); }

engine::Routine LevelGoal::CountdownRoutine() {
    while (timeLeft > 0) {
        co_await engine::WaitForSeconds{1};
        // Another countdown or a negative bonus may have reached 0 during the wait.
        timeLeft = std::max(0, timeLeft - 1);
        UpdateTimerDisplay();
    }
}

void LevelGoal::AddTime(int timeValue) {
    timeLeft = std::clamp(SaturatingAdd(timeLeft, timeValue), 0, std::max(0, m_maxTime));
    UpdateTimerDisplay();
}

void LevelGoal::AddMove(int moveValue) {
    movesLeft = std::max(0, SaturatingAdd(movesLeft, moveValue));
    ShowMovesInMoveText();
}

bool LevelGoal::ScoreReachesFirstGoal() const {
    const std::optional<int> score = PresentScore();
    return score && !scoreGoals.empty() && *score >= scoreGoals.front();
}

bool LevelGoal::ScoreReachesLastGoal() const {
    const std::optional<int> score = PresentScore();
    return score && !scoreGoals.empty() && *score >= scoreGoals.back();
}

std::optional<int> LevelGoal::PresentScore() {
    const ScoreManager* score = ScoreManager::Instance();
    if (!score) return std::nullopt;
    return score->CurrentScore();
}

void LevelGoal::InitTimerDisplay() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->timer) ui->timer->InitTimer(timeLeft);
}

void LevelGoal::UpdateTimerDisplay() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->timer) ui->timer->UpdateTimer(timeLeft);
}

void LevelGoal::ShowMovesInMoveText() {
    if (!moveText) return;
    moveText->SetText(std::to_string(movesLeft));
    // The game loop's later move updates then appear in this text too. Without a text of its
    // own the goal leaves the HUD's in place rather than hide every later count.
    if (UIManager* ui = UIManager::Instance()) ui->movesLeftText = moveText;
}

}  // namespace orbita
