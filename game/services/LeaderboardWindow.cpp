/*
 * Fills the leaderboard screen once, when it starts, from two sources: the board lines come from
 * the local service, the total from the settings store, so the total shows even without a service.
 * Rows are taken from the top, one per board, and those left over are hidden.
 */
#include "game/services/LeaderboardWindow.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/LocalGameServices.h"
#include "game/progress/Prefs.h"
#include "game/services/AchievementsWindow.h"

namespace orbita {

void LeaderboardWindow::Start() {
    const auto* services = GetEngine().GetService<engine::LocalGameServices>();
    std::size_t row = 0;
    if (services) {
        for (const auto& [board, best] : services->BestScores()) {
            // Boards beyond the configured rows are left out.
            if (row >= rowTexts.size()) break;
            // The row advances even when its reference is unset, so that board's line is skipped
            // rather than moved to the next row.
            if (engine::Text* text = rowTexts[row++].Get()) {
                text->SetText("1.  Tú  ·  " + AchievementsWindow::Grouped(best) + "  (" + board + ")");
            }
        }
    }
    for (std::size_t i = row; i < rowTexts.size(); ++i) {
        if (engine::Text* text = rowTexts[i].Get()) text->GetGameObject().SetActive(false);
    }
    // Here row is the number of rows taken, so the note shows when there is no service or no
    // score, and is hidden otherwise.
    if (engine::GameObject* note = emptyNote.Get()) note->SetActive(row == 0);
    if (engine::Text* total = totalText.Get()) {
        total->SetText("Tu puntuación total: " +
                       AchievementsWindow::Grouped(Prefs::Get(Prefs::Of(*this), keys::HIGH_SCORE)));
    }
}

void LeaderboardWindow::Close() { GetEngine().Destroy(&GetGameObject()); }

void LeaderboardWindow::Register(engine::ComponentRegistry& registry) {
    registry.Add<LeaderboardWindow>("LeaderboardWindow")
        .Field("rowTexts", &LeaderboardWindow::rowTexts)
        .Field("emptyNote", &LeaderboardWindow::emptyNote)
        .Field("totalText", &LeaderboardWindow::totalText)
        .Action("Close", &LeaderboardWindow::Close);
}

}  // namespace orbita
