#include "app/ReplayWindow.h"

#include <algorithm>
#include <iostream>

#include "app/ReplayRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/FixedStep.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"

namespace orbita::app {

namespace {

// What the viewer's keys ask for, read off the window's events (they never reach the game).
struct Controls {
    bool paused = false;
    bool stepOne = false;
    bool leave = false;
    double speed = 1;

    void Take(std::vector<engine::InputEvent> events) {
        stepOne = false;
        for (const auto& e : events) {
            if (e.type == engine::InputEvent::Type::Quit || e.type == engine::InputEvent::Type::Back) leave = true;
            if (e.type != engine::InputEvent::Type::Key) continue;
            if (e.key == engine::Key::Space) paused = !paused;
            if (e.key == engine::Key::Right && paused) stepOne = true;
            if (e.key == engine::Key::Plus) speed = std::min(speed * 2, 8.0);
            if (e.key == engine::Key::Minus) speed = std::max(speed / 2, 0.125);
        }
    }
};

void StepPlayer(replay::ReplayPlayer& player) {
    if (player.Ended()) {
        player.StepAfterEnd();
    } else {
        player.StepFrame();
    }
}

}  // namespace

int RunReplayWindow(const Options& options, long frames) {
    std::string error;
    const auto text = ReadReplayText(*options.replay, error);
    auto replay = text ? replay::ReplayFile::Read(*text, error) : std::nullopt;
    if (!replay) {
        std::cerr << "orbita: replay refused: " << options.replay->string() << ": " << error << '\n';
        return 2;
    }
    replay::ReplayPlayer player(std::move(*replay), replay::DefaultAssetsDir());
    engine::Engine& engine = player.GetEngine();
    engine.GetLog().SetEcho(true);
    engine::SdlBackend backend(engine.Assets(), engine.GetLog());
    if (!backend.IsOpen()) {
        std::cerr << "orbita: no window could be opened\n";
        return 1;
    }
    engine.GetAudio().SetOutput(backend.Audio());
    if (!player.Begin(error)) {
        std::cerr << "orbita: replay refused: " << error << '\n';
        return 2;
    }
    engine::Input window;
    engine::FixedStep steps;
    engine::DrawList frame;
    Controls controls;
    for (long n = 0; (frames < 0 || n < frames) && !controls.leave; ++n) {
        backend.PollEvents(window);
        controls.Take(window.TakeQueued());
        const int due = steps.Take(backend.FrameSeconds() * controls.speed);
        for (int k = controls.paused ? (controls.stepOne ? 1 : 0) : due; k > 0; --k) StepPlayer(player);
        engine.BuildDrawList(frame);
        backend.Present(frame);
    }
    if (options.screenshot && !backend.SaveScreenshot(*options.screenshot)) {
        std::cerr << "orbita: could not save " << options.screenshot->string() << '\n';
    }
    return 0;
}

}  // namespace orbita::app
