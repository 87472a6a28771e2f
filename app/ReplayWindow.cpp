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
    bool closed = false;
    double speed = 1;

    void Take(std::vector<engine::InputEvent> events) {
        stepOne = false;
        for (const auto& e : events) {
            if (e.type == engine::InputEvent::Type::Quit || e.type == engine::InputEvent::Type::Back) leave = true;
            if (e.type == engine::InputEvent::Type::Quit) closed = true;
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

// Two seconds on the end window before the game's own replay goes back to the game.
constexpr int END_FRAMES_SHOWN = 120;

namespace {

struct Watched {
    long frames = 0;
    bool closed = false;
};

// Plays in the open window until left (or, with `leaveAfterEnd`, a moment after the end window).
Watched PlayInWindow(replay::ReplayPlayer& player, engine::SdlBackend& backend, long frames, bool leaveAfterEnd) {
    engine::Engine& engine = player.GetEngine();
    engine::Input window;
    engine::FixedStep steps;
    engine::DrawList frame;
    Controls controls;
    long afterEnd = 0;
    long n = 0;
    for (; (frames < 0 || n < frames) && !controls.leave; ++n) {
        backend.PollEvents(window);
        controls.Take(window.TakeQueued());
        const int due = steps.Take(backend.FrameSeconds() * controls.speed);
        for (int k = controls.paused ? (controls.stepOne ? 1 : 0) : due; k > 0; --k) {
            StepPlayer(player);
            if (player.Ended()) ++afterEnd;
        }
        engine.BuildDrawList(frame);
        backend.Present(frame);
        if (leaveAfterEnd && afterEnd >= END_FRAMES_SHOWN) break;
    }
    return {n, controls.closed};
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
    PlayInWindow(player, backend, frames, false);
    if (options.screenshot && !backend.SaveScreenshot(*options.screenshot)) {
        std::cerr << "orbita: could not save " << options.screenshot->string() << '\n';
    }
    return 0;
}

long WatchInWindow(const std::string& text, engine::SdlBackend& backend, long frames, bool& closed,
                   std::string& error) {
    auto replay = replay::ReplayFile::Read(text, error);
    if (!replay) return 0;
    replay::ReplayPlayer player(std::move(*replay), replay::DefaultAssetsDir());
    if (!player.Begin(error)) return 0;
    const Watched watched = PlayInWindow(player, backend, frames, true);
    closed = watched.closed;
    return watched.frames;
}

}  // namespace orbita::app
