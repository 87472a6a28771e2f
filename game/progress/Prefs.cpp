#include "game/progress/Prefs.h"

#include <stdexcept>

#include "engine/runtime/Engine.h"

namespace orbita::Prefs {

namespace {
engine::SettingsStore& From(engine::Engine* engine) {
    auto* store = engine ? engine->GetService<engine::SettingsStore>() : nullptr;
    // A missing store is a wiring fault of the app or a test, never a player's situation.
    if (!store) throw std::logic_error("no settings store plugged into the engine");
    return *store;
}
}  // namespace

engine::SettingsStore& Of(const engine::Component& c) { return From(&c.GetEngine()); }

engine::SettingsStore& Current() { return From(engine::Engine::Current()); }

}  // namespace orbita::Prefs
