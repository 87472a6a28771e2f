#pragma once
// Records a level's play as a replay: from the frame after the level's load, every input the
// engine's input step dispatches, with its frame; once the end window shows, the result, and the
// whole is handed on. A play left before its end window is dropped.
//
//   LevelRecorder recorder(engine, clock, store);
//   recorder.SetFinished([](const Replay& r) { Keep(ReplayFile::Write(r)); });
//   recorder.Begin(seed, error);           // right after the level's load
//   ... engine.Step(step); recorder.AfterFrame(); ...
//
// Recording costs a frame one call and a vector push per input.

#include <functional>
#include <string>

#include "replay/Replay.h"

namespace engine {
class Clock;
class Engine;
class SettingsStore;
}  // namespace engine

namespace orbita::replay {

class LevelRecorder {
public:
    using Finished = std::function<void(const Replay&)>;

    LevelRecorder(engine::Engine& engine, const engine::Clock& clock, const engine::SettingsStore& store);
    ~LevelRecorder();
    LevelRecorder(const LevelRecorder&) = delete;
    LevelRecorder& operator=(const LevelRecorder&) = delete;

    void SetFinished(Finished finished) { m_finished = std::move(finished); }
    // Starts on the active scene, a level loaded this frame with the engine's random source
    // seeded with `seed` before the load; false, with `error` set, when it is not a level.
    bool Begin(std::uint64_t seed, std::string& error);
    // After every frame: ends the recording once the end window is up, or drops it once the
    // scene has changed.
    void AfterFrame();
    bool IsRecording() const { return m_recording; }
    // The recording so far.
    const Replay& Current() const { return m_replay; }

private:
    void Note(const std::vector<engine::InputEvent>& events);

    engine::Engine& m_engine;
    const engine::Clock& m_clock;
    const engine::SettingsStore& m_store;
    Finished m_finished;
    Replay m_replay;
    const void* m_scene = nullptr;
    std::int64_t m_frame = 0;
    bool m_recording = false;
};

}  // namespace orbita::replay
