#pragma once
// The desktop service's achievements screen, drawn by the game: one row per rung of the ladder
// with its Spanish name, the total score it needs, and whether it is unlocked. It reads the
// local service's store when it opens; without a local service every rung shows locked.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class AchievementsWindow : public engine::Component {
public:
    // The rows, lowest rung first; extra rows are hidden.
    std::vector<engine::Ref<engine::Text>> rowTexts;
    std::vector<engine::Ref<engine::Image>> rowIcons;
    // "3 de 12 logros".
    engine::Ref<engine::Text> countText;
    engine::Color unlockedColor{1, 0.886f, 0.478f, 1};
    engine::Color lockedColor{0.45f, 0.48f, 0.62f, 1};

    void Start() override;
    void Close();

    // The name the player reads for an achievement id; the id itself when it is not ours.
    static std::string SpanishName(std::string_view id);
    // 15000 as "15.000", as Spanish writes it.
    static std::string Grouped(long long n);

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
