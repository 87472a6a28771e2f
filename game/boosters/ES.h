#pragma once
// Puts the fixed Spanish texts of the level's exit confirmation into its two UI texts.

#include "engine/ui/Text.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class ES : public Singleton<ES> {
public:
    // Scene objects that no operation reads; kept so that scenes can name them.
    engine::Ref<engine::GameObject> ajustes;
    engine::Ref<engine::GameObject> combustible;
    engine::Ref<engine::GameObject> espada;
    engine::Ref<engine::GameObject> gratis;
    engine::Ref<engine::GameObject> movimiento;
    engine::Ref<engine::GameObject> rayo;
    engine::Ref<engine::GameObject> slogan;
    engine::Ref<engine::GameObject> tutorial;
    engine::Ref<engine::GameObject> sinCombustible;
    engine::Ref<engine::Text> messageExit;
    engine::Ref<engine::Text> loseLife;

    void ShowMessageExit();
    void SHowMessageLoseLife();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
