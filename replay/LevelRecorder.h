#pragma once
// Records a level's play as a replay: from the frame after the level's load, every input the
// engine's input step dispatches, with its frame; once the end window shows, the result, and the
// whole is handed on. A lost play goes on being recorded while its window shows: moves bought
// there continue the same attempt, and its next end hands on the whole again. A play left
// before its end window is dropped. Beginning seeds the
// engine's random source and notes its times, which playback sets alike.
//
//   LevelRecorder recorder(engine, clock, store);
//   recorder.AddFinished([](const Replay& r) { Keep(ReplayFile::Write(r)); });
//   recorder.BeginEachLevel([&](int buildIndex) { return NewSeed(buildIndex); });
//   ... engine.Step(step); recorder.AfterFrame(); ...
//
// Recording costs a frame two comparisons, a vector push per input, and a check of the board
// before each input that begins a gesture (BoardCheck: a few dozen cells).

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "replay/Replay.h"

namespace engine {
class Clock;
class Engine;
class SettingsStore;
}  // namespace engine

namespace orbita {
class Board;
class GameManager;
class ScoreManager;
}  // namespace orbita

namespace orbita::replay {

class LevelRecorder {
public:
    using Finished = std::function<void(const Replay&)>;

    LevelRecorder(engine::Engine& engine, const engine::Clock& clock, const engine::SettingsStore& store);
    ~LevelRecorder();
    LevelRecorder(const LevelRecorder&) = delete;
    LevelRecorder& operator=(const LevelRecorder&) = delete;

    void AddFinished(Finished finished) { m_finished.push_back(std::move(finished)); }
    // Starts on the active scene, a level just loaded, seeding the engine's random source with
    // `seed`; false, with `error` set, when it is not a level.
    bool Begin(std::uint64_t seed, std::string& error);
    // From now on every level the engine loads is recorded, seeded from `nextSeed`, which is
    // handed the level's build index.
    void BeginEachLevel(std::function<std::uint64_t(int buildIndex)> nextSeed) { m_nextSeed = std::move(nextSeed); }
    // After every frame: ends the recording once the end window is up, or drops it once the
    // scene has changed; begins one on a level just loaded when each level is recorded.
    void AfterFrame();
    bool IsRecording() const { return m_recording; }
    // The recording so far.
    const Replay& Current() const { return m_replay; }

private:
    void Note(const std::vector<engine::InputEvent>& events);
    // Hands on the play each time its end window comes up.
    void NoteEnd();
    // Before an input begins (a press, a key): what the frames before it led to.
    void TakeCheck();

    engine::Engine& m_engine;
    const engine::Clock& m_clock;
    const engine::SettingsStore& m_store;
    std::vector<Finished> m_finished;
    std::function<std::uint64_t(int)> m_nextSeed;
    Replay m_replay;
    // The scene seen after the last frame; a level recorded is this one.
    const void* m_scene = nullptr;
    engine::Ref<GameManager> m_gameManager;
    engine::Ref<Board> m_board;
    engine::Ref<ScoreManager> m_score;
    std::int64_t m_frame = 0;
    bool m_recording = false;
    // The end window now up has been handed on already.
    bool m_endHanded = false;
};

}  // namespace orbita::replay
