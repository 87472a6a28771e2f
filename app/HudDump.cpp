/*
 * Turns the level's HUD into JSON by reading its live components. DumpHud needs both a UIManager
 * and a LevelGoal and fails without either, while the helpers before it fill in the stars and the
 * goal panels. Smaller parts that are missing become default values and do not fail the dump.
 */
#include "app/HudDump.h"

#include <charconv>

#include "engine/runtime/Engine.h"
#include "game/level/CollectionGoalPanel.h"
#include "game/level/LevelGoal.h"
#include "game/level/LevelGoalCollected.h"
#include "game/level/ScoreManager.h"
#include "game/level/ScoreMeter.h"
#include "game/level/ScoreStar.h"
#include "game/level/UIManager.h"

namespace orbita::app {

namespace {

// Shares print with three decimals at most: 0.25, not 0.25000000372529.
double Rounded(float share) { return static_cast<double>(static_cast<long long>(share * 1000.0f + 0.5f)) / 1000.0; }

// Each slot gives one entry, so an empty slot reads as unlit and later stars keep their positions;
// no meter gives an empty array.
nlohmann::ordered_json StarsLit(const ScoreMeter* meter) {
    nlohmann::ordered_json lit = nlohmann::ordered_json::array();
    if (!meter) return lit;
    for (const auto& star : meter->scoreStars) lit.push_back(star && star->IsLit());
    return lit;
}

// The number a panel shows, or its text when that is not a number.
nlohmann::ordered_json Shown(const CollectionGoalPanel& panel) {
    if (!panel.numberLeftText) return nullptr;
    const std::string& text = panel.numberLeftText->GetText();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from "12/20" from_chars reads 12 without an error but stops at the
    // slash, so the whole text is returned. An empty text fails the first test and also comes back
    // as text.
    if (ec == std::errc() && end == text.data() + text.size()) return value;
    return text;
}

nlohmann::ordered_json PanelsShown(const UIManager& ui) {
    nlohmann::ordered_json panels = nlohmann::ordered_json::array();
    if (engine::GameObject* row = ui.collectionGoalLayout.Get()) {
        for (const CollectionGoalPanel* panel : row->GetComponentsInChildren<CollectionGoalPanel>()) {
            // Hidden panels are skipped, so an index in the array counts visible panels, not
            // places in the row.
            if (panel->IsActiveAndEnabled()) panels.push_back(Shown(*panel));
        }
    }
    return panels;
}

}  // namespace

std::optional<nlohmann::ordered_json> DumpHud(engine::Engine& engine, std::string& error) {
    // Found, never made: a dump must not add managers to the scene.
    const UIManager* ui = engine.FindObjectOfType<UIManager>();
    const LevelGoal* goal = engine.FindObjectOfType<LevelGoal>();
    if (!ui || !goal) {
        error = "no level HUD in the active scene";
        return std::nullopt;
    }
    const ScoreManager* score = engine.FindObjectOfType<ScoreManager>();
    const ScoreMeter* meter = ui->scoreMeter.Get();
    nlohmann::ordered_json hud{{"scene", engine.ActiveScene().Name()},
                               {"score", score ? score->CurrentScore() : 0},
                               {"fill", meter ? Rounded(meter->Fill()) : 0.0},
                               {"stars", StarsLit(meter)}};
    if (goal->levelCounter == LevelCounter::Timer) {
        const Timer* timer = ui->timer.Get();
        // Without a timer the goal's own count stands in, and flashing is false.
        hud["timeLeft"] = timer ? timer->Shown() : goal->timeLeft;
        hud["flashing"] = timer && timer->IsFlashing();
    }
    if (dynamic_cast<const LevelGoalCollected*>(goal)) hud["panels"] = PanelsShown(*ui);
    return nlohmann::ordered_json{{"hud", std::move(hud)}};
}

// True only between a star's activation and its lighting; without a meter there is nothing to wait
// for.
bool AStarIsLighting(engine::Engine& engine) {
    const orbita::ScoreMeter* meter = engine.FindObjectOfType<orbita::ScoreMeter>();
    if (!meter) return false;
    for (const auto& star : meter->scoreStars) {
        if (star && star->activated && !star->IsLit()) return true;
    }
    return false;
}

}  // namespace orbita::app
