/*
 * Writes fixed Spanish strings into two UI texts assigned by the scene, skipping a text that is
 * absent. LevelExit calls both methods after opening the exit confirmation, and both are also
 * registered as actions for scene events.
 */
#include "game/boosters/ES.h"

#include "engine/data/ComponentRegistry.h"

namespace orbita {

void ES::ShowMessageExit() {
    if (engine::Text* text = messageExit.Get()) text->SetText("¡Perdirá una vida al salir!");
}

void ES::SHowMessageLoseLife() {
    if (engine::Text* text = loseLife.Get()) text->SetText("Rendirse");
}

void ES::Register(engine::ComponentRegistry& registry) {
    // Scenes refer to these exact strings, so the capitals of SHowMessageLoseLife must stay as
    // they are.
    registry.Add<ES>("ES")
        .Field("ajustes", &ES::ajustes)
        .Field("combustible", &ES::combustible)
        .Field("espada", &ES::espada)
        .Field("gratis", &ES::gratis)
        .Field("movimiento", &ES::movimiento)
        .Field("rayo", &ES::rayo)
        .Field("slogan", &ES::slogan)
        .Field("tutorial", &ES::tutorial)
        .Field("sinCombustible", &ES::sinCombustible)
        .Field("messageExit", &ES::messageExit)
        .Field("loseLife", &ES::loseLife)
        .Action("ShowMessageExit", &ES::ShowMessageExit)
        .Action("SHowMessageLoseLife", &ES::SHowMessageLoseLife);
}

}  // namespace orbita
