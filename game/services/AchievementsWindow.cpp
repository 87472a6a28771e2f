/*
 * Fills the achievements screen once, when it starts, from the manager's ladder, the name table
 * and the local service's unlock state. One index ties a row's text, its icon and its rung
 * together, so the scene's two lists must be in ladder order. Nothing refreshes the rows
 * afterwards: an achievement unlocked while the window is open does not change them.
 */
#include "game/services/AchievementsWindow.h"

#include <array>
#include <utility>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/LocalGameServices.h"
#include "game/services/GooglePlayGamesManager.h"

namespace orbita {

namespace {

// Keyed by the ids the ladder uses; a new rung needs an entry here too, or the player reads its
// raw id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> NAMES = {{
    {GPGSIds::achievement_beginner, "Principiante"},
    {GPGSIds::achievement_elementary, "Elemental"},
    {GPGSIds::achievement_intermediate_low, "Intermedio I"},
    {GPGSIds::achievement_intermediate_high, "Intermedio II"},
    {GPGSIds::achievement_advanced_low, "Avanzado I"},
    {GPGSIds::achievement_advanced_high, "Avanzado II"},
    {GPGSIds::achievement_proficient_low, "Competente I"},
    {GPGSIds::achievement_proficient_high, "Competente II"},
    {GPGSIds::achievement_achiever, "Triunfador"},
    {GPGSIds::achievement_communicator, "Comunicador"},
    {GPGSIds::achievement_expert, "Experto"},
    {GPGSIds::achievement_mastery, "Maestría"},
}};

}  // namespace

std::string AchievementsWindow::SpanishName(std::string_view id) {
    for (const auto& [known, name] : NAMES) {
        if (known == id) return std::string(name);
    }
    return std::string(id);
}

std::string AchievementsWindow::Grouped(long long n) {
    const bool negative = n < 0;
    std::string digits = std::to_string(n);
    // The sign is cut from the text because it would count as a digit in the grouping, and
    // negating n instead would overflow for the smallest long long.
    if (negative) digits.erase(0, 1);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in when the digits still to write are a multiple of three: 15000 has 3 left
        // at i = 2, giving 15.000. The test on i keeps 100000 from starting with a dot.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void AchievementsWindow::Start() {
    const auto* services = GetEngine().GetService<engine::LocalGameServices>();
    int unlocked = 0;
    const auto& ladder = GooglePlayGamesManager::ACHIEVEMENT_LADDER;
    for (std::size_t i = 0; i < rowTexts.size(); ++i) {
        engine::Text* text = rowTexts[i].Get();
        // The icon list may be shorter than the text list; such a row still gets its text.
        engine::Image* icon = i < rowIcons.size() ? rowIcons[i].Get() : nullptr;
        if (i >= ladder.size()) {
            if (text) text->GetGameObject().SetActive(false);
            continue;
        }
        const bool done = services && services->IsUnlocked(ladder[i].achievement);
        // Counted even when the row's text is unset, but only for rungs that have an entry in
        // rowTexts, so a full count needs as many entries as the ladder has rungs.
        unlocked += done ? 1 : 0;
        if (text) {
            text->SetText(SpanishName(ladder[i].achievement) + "  ·  " + Grouped(ladder[i].threshold) + " puntos");
            text->color = done ? engine::Color{1, 1, 1, 1} : lockedColor;
        }
        if (icon) icon->color = done ? unlockedColor : lockedColor;
    }
    if (engine::Text* count = countText.Get()) {
        count->SetText(std::to_string(unlocked) + " de " + std::to_string(ladder.size()) + " logros");
    }
}

void AchievementsWindow::Close() { GetEngine().Destroy(&GetGameObject()); }

void AchievementsWindow::Register(engine::ComponentRegistry& registry) {
    registry.Add<AchievementsWindow>("AchievementsWindow")
        .Field("rowTexts", &AchievementsWindow::rowTexts)
        .Field("rowIcons", &AchievementsWindow::rowIcons)
        .Field("countText", &AchievementsWindow::countText)
        .Field("unlockedColor", &AchievementsWindow::unlockedColor)
        .Field("lockedColor", &AchievementsWindow::lockedColor)
        .Action("Close", &AchievementsWindow::Close);
}

}  // namespace orbita
