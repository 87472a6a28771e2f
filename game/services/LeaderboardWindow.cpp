/*
 * Fills a fixed set of text rows with either the server's ranking or the local best scores. Start
 * picks the source by whether a ServicesServerClient is present, and Update redraws when that
 * client's version moves. Both sources build a list of lines and hand it to FillRows, which also
 * colours the player's row from the colours saved on its first call.
 */
#include "game/services/LeaderboardWindow.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/LocalGameServices.h"
#include "engine/runtime/Engine.h"
#include "game/progress/Prefs.h"
#include "game/services/AchievementsWindow.h"
#include "game/services/ServicesServerClient.h"

namespace orbita {

namespace {

constexpr const char* BOARD = "total";
// The largest size_t, which no row index reaches, so FillRows colours no row as the player's.
constexpr std::size_t NO_ROW = static_cast<std::size_t>(-1);

std::string Line(const ServicesServerClient::Entry& e) {
    return std::to_string(e.rank) + ". " + e.name + " · " + AchievementsWindow::Grouped(e.score);
}

}  // namespace

void LeaderboardWindow::Start() {
    auto* server = GetEngine().GetService<ServicesServerClient>();
    if (!server) {
        ShowLocal();
        return;
    }
    server->RefreshRanking(BOARD);
    // Read after the refresh call, so a change made during that call is drawn just below, and a
    // later one differs from this number and is drawn by Update.
    m_shownVersion = server->Version();
    ShowServer(*server);
}

void LeaderboardWindow::Update() {
    const auto* server = GetEngine().GetService<ServicesServerClient>();
    if (!server || server->Version() == m_shownVersion) return;
    m_shownVersion = server->Version();
    ShowServer(*server);
}

void LeaderboardWindow::ShowLocal() {
    const auto* services = GetEngine().GetService<engine::LocalGameServices>();
    std::vector<std::string> lines;
    if (services) {
        for (const auto& [board, best] : services->BestScores()) {
            // The rank is fixed at 1: a best of 15000 reads "1.  Tú  ·  15.000" and then the board
            // in brackets.
            lines.push_back("1.  Tú  ·  " + AchievementsWindow::Grouped(best) + "  (" + board + ")");
        }
    }
    FillRows(lines, NO_ROW);
    const int highScore = Prefs::Get(Prefs::Of(*this), keys::HIGH_SCORE);
    // "None yet" under a total of thousands reads as a fault: it says so only when both are empty.
    if (engine::GameObject* note = emptyNote.Get()) note->SetActive(lines.empty() && highScore <= 0);
    if (engine::Text* total = totalText.Get()) {
        total->SetText("Tu puntuación total: " + AchievementsWindow::Grouped(highScore));
    }
}

void LeaderboardWindow::ShowServer(const ServicesServerClient& server) {
    const auto ranking = server.RankingOf(BOARD);
    std::vector<std::string> lines;
    std::size_t own = NO_ROW;
    for (const auto& entry : ranking.entries) {
        if (lines.size() == rowTexts.size()) break;
        // Equality covers every field of the entry, the optional attempts and dealt included, not
        // just rank and name.
        if (ranking.me && entry == *ranking.me) own = lines.size();
        lines.push_back(Line(entry));
    }
    // A player below the rows shown takes the last row, so the own rank is always in sight.
    if (ranking.me && own == NO_ROW && !lines.empty()) {
        // With 10 rows, 10 entries and the player at rank 37, the tenth line is dropped and the
        // player's takes index 9. With 4 entries nothing is dropped and it goes to index 4.
        if (lines.size() == rowTexts.size()) lines.pop_back();
        own = lines.size();
        lines.push_back(Line(*ranking.me));
    }
    FillRows(lines, own);
    for (const auto& row : rowTexts) {
        if (engine::Text* text = row.Get()) text->fontSize = rankingFontSize;
    }
    // An empty list counts as "no scores" only once a ranking has been seen; before that the note
    // stays hidden.
    if (engine::GameObject* note = emptyNote.Get()) note->SetActive(ranking.known && lines.empty());
    if (engine::Text* status = statusText.Get()) status->GetGameObject().SetActive(ranking.offline);
    if (engine::Text* total = totalText.Get()) {
        // "verificados": the server's total counts only the plays it verified, so it may lie
        // below the menu's local one.
        total->SetText(ranking.me ? "Tu puesto: " + std::to_string(ranking.me->rank) + "  ·  " +
                                        AchievementsWindow::Grouped(ranking.me->score) + " verificados"
                                  : "");
        total->fontSize = verifiedTotalFontSize;
    }
}

void LeaderboardWindow::FillRows(const std::vector<std::string>& lines, std::size_t own) {
    // Saved once, before any row takes ownColor; saving again later would keep the highlight as a
    // row's normal colour. A null row still adds an entry, so the indexes match rowTexts.
    if (m_rowColors.empty()) {
        for (const auto& row : rowTexts)
            m_rowColors.push_back(row.Get() ? row.Get()->color : engine::Color{1, 1, 1, 1});
    }
    for (std::size_t i = 0; i < rowTexts.size(); ++i) {
        engine::Text* text = rowTexts[i].Get();
        if (!text) continue;
        text->GetGameObject().SetActive(i < lines.size());
        if (i >= lines.size()) continue;
        text->SetText(lines[i]);
        // Set on each fill, so when the player moves from row 4 to row 3, row 4 gets its loaded
        // colour back.
        text->color = i == own ? ownColor : m_rowColors[i];
    }
}

void LeaderboardWindow::Close() { GetEngine().Destroy(&GetGameObject()); }

void LeaderboardWindow::Register(engine::ComponentRegistry& registry) {
    registry.Add<LeaderboardWindow>("LeaderboardWindow")
        .Field("rowTexts", &LeaderboardWindow::rowTexts)
        .Field("emptyNote", &LeaderboardWindow::emptyNote)
        .Field("totalText", &LeaderboardWindow::totalText)
        .Field("statusText", &LeaderboardWindow::statusText)
        .Field("ownColor", &LeaderboardWindow::ownColor)
        .Field("rankingFontSize", &LeaderboardWindow::rankingFontSize)
        .Field("verifiedTotalFontSize", &LeaderboardWindow::verifiedTotalFontSize)
        .Action("Close", &LeaderboardWindow::Close);
}

}  // namespace orbita
