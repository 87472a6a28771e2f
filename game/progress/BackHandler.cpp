#include "game/progress/BackHandler.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"

namespace orbita {

BackHandler::BackHandler() {
    // Back and going out of sight are rare: the handler wakes only in their frames.
    SetUpdatesOnKeyFramesOnly();
}

void BackHandler::Update() {
    engine::Engine& engine = GetEngine();
    engine::Input& input = engine.GetInput();
    if (input.WentHidden()) engine::InvokeAll(onHidden, engine.Registry(), engine.GetLog());
    if (!input.BackRequested() || !Answers()) return;
    // What this answer closes must not let the handler beneath answer the same back.
    input.AnswerBack();
    if (leavesApp) {
        input.ReportBackLeaves();
        return;
    }
    // The very tap of the screen's own "‹", so back can never do otherwise.
    if (auto* button = GetGameObject().GetComponent<engine::Button>()) button->Click();
}

const BackHandler* BackHandler::Answering(const engine::Engine& engine) {
    const BackHandler* first = nullptr;
    for (const BackHandler* h : engine.FindObjectsOfType<BackHandler>()) {
        if (h->IsEnabled() && (!first || h->priority > first->priority)) first = h;
    }
    return first;
}

bool BackHandler::BackWouldLeave(const engine::Engine& engine) {
    const BackHandler* answering = Answering(engine);
    return answering && answering->leavesApp;
}

void BackHandler::Register(engine::ComponentRegistry& registry) {
    registry.Add<BackHandler>("BackHandler")
        .Field("leavesApp", &BackHandler::leavesApp)
        .Field("priority", &BackHandler::priority)
        .Field("onHidden", &BackHandler::onHidden);
}

}  // namespace orbita
