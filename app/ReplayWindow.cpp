/*
 * Shows a replay in a window, either as the whole program or inside a game that already has one.
 * Both ways end in PlayInWindow, which polls, steps, draws and presents until the viewer leaves or
 * the frame limit is reached. The program's way opens its own backend and reports trouble on
 * standard error; the game's way borrows the backend and hands the error back.
 */
#include "app/ReplayWindow.h"

#include <iostream>

#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayText.h"

namespace orbita::app {

namespace {

// Plays in the open window until the viewer leaves; the frames shown.
long PlayInWindow(ReplayWatch& watch, engine::SdlBackend& backend, long frames) {
    engine::Input window;
    engine::DrawList list;
    long n = 0;
    // A negative limit means no limit. The round in which the viewer leaves is not counted, since
    // nothing is shown in it.
    for (; frames < 0 || n < frames; ++n) {
        backend.PollEvents(window);
        if (!watch.Frame(window.TakeQueued(), backend.FrameSeconds())) break;
        watch.Draw(list);
        backend.Present(list);
    }
    return n;
}

}  // namespace

int RunReplayWindow(const Options& options, long frames) {
    std::string error;
    const auto text = replay::ReadReplayText(*options.replay, error);
    auto replay = text ? replay::ReplayFile::Read(*text, error) : std::nullopt;
    if (!replay) {
        std::cerr << "orbita: replay refused: " << options.replay->string() << ": " << error << '\n';
        return 2;
    }
    // Made before the backend, which takes this engine's assets and log, and so destroyed after
    // it.
    ReplayWatch watch(std::move(*replay), false);
    engine::Engine& engine = watch.GetEngine();
    engine.GetLog().SetEcho(true);
    engine::SdlBackend backend(engine.Assets(), engine.GetLog());
    if (!backend.IsOpen()) {
        std::cerr << "orbita: no window could be opened\n";
        return 1;
    }
    // Set before Begin, so sounds started while the level loads already have an output.
    engine.GetAudio().SetOutput(backend.Audio());
    if (!watch.Begin(error)) {
        std::cerr << "orbita: replay refused: " << error << '\n';
        return 2;
    }
    PlayInWindow(watch, backend, frames);
    // A screenshot that fails is reported but leaves the exit code at 0.
    if (options.screenshot && !backend.SaveScreenshot(*options.screenshot)) {
        std::cerr << "orbita: could not save " << options.screenshot->string() << '\n';
    }
    return 0;
}

long WatchInWindow(const std::string& text, engine::SdlBackend& backend, long frames, bool& closed,
                   std::string& error) {
    // Passing true makes the watch leave by itself after the end, which the standalone window does
    // not do.
    const auto watch = ReplayWatch::Open(text, true, error);
    if (!watch) return 0;
    const long shown = PlayInWindow(*watch, backend, frames);
    // Left as the caller set it when the replay was refused.
    closed = watch->Closed();
    return shown;
}

}  // namespace orbita::app
