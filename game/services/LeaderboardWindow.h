#pragma once
// The leaderboard screen, drawn by the game. With a services server configured it shows the
// server's total ranking (the best lines and the player's own, with its rank), refreshed when
// it opens; without a connection, the last ranking seen with "Sin conexión". With none, the
// desktop service's best score for each leaderboard and the player's total score: the local
// service has one player, so each board shows one line.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}  // namespace engine

namespace orbita {

class ServicesServerClient;

class LeaderboardWindow : public engine::Component {
public:
    // One row per line, in order; extra rows are hidden.
    std::vector<engine::Ref<engine::Text>> rowTexts;
    // Shown when no score has been reported yet.
    engine::Ref<engine::GameObject> emptyNote;
    engine::Ref<engine::Text> totalText;
    // "Sin conexión" over a ranking that could not be refreshed.
    engine::Ref<engine::Text> statusText;
    // The player's own line in the server's ranking.
    engine::Color ownColor{1, 0.886f, 0.478f, 1};
    // The server's lines carry names of up to 16 letters: a smaller size keeps them in the window.
    float rankingFontSize = 22;
    // The server's line of the player's own rank and verified total, which the menu's local
    // total differs from: at this size the longest (a 7-digit total) fits the 440 px line.
    float verifiedTotalFontSize = 20;

    void Start() override;
    void Update() override;
    void Close();

    static void Register(engine::ComponentRegistry& registry);

private:
    void ShowLocal();
    void ShowServer(const ServicesServerClient& server);
    // Writes `lines` into the rows, hiding the rest; `own` is the row to colour, if any.
    void FillRows(const std::vector<std::string>& lines, std::size_t own);

    std::uint64_t m_shownVersion = 0;
    // The rows' colours as loaded, for the rows that are not the player's.
    std::vector<engine::Color> m_rowColors;
};

}  // namespace orbita
