/*
 * Turns the inputs the engine dispatches into replay events. Begin fills m_replay with the
 * starting state; from then on the input tap calls Note with a frame's inputs, and AfterFrame
 * closes that frame by looking for the end window and raising m_frame. Note leaves the replay
 * alone while m_recording is false. AfterFrame must follow every step, or later inputs are put
 * down to the wrong frame.
 */
#include "replay/LevelRecorder.h"

#include "engine/platform/Clock.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/level/GameManager.h"
#include "game/level/ScoreManager.h"
#include "game/progress/LevelReads.h"
#include "replay/BoardCheck.h"
#include "replay/GameEngine.h"
#include "replay/LevelEnd.h"
#include "replay/LevelHash.h"

namespace orbita::replay {

namespace {

// Fills only the fields that belong to the input's kind and leaves the rest at their defaults. A
// pointer type other than Down or Move counts as Up.
std::optional<ReplayEvent> FromInput(const engine::InputEvent& in, std::int64_t frame) {
    using Kind = ReplayEvent::Kind;
    ReplayEvent e;
    e.frame = frame;
    switch (in.type) {
        case engine::InputEvent::Type::Pointer:
            e.kind = in.pointer.type == engine::PointerEvent::Type::Down   ? Kind::Down
                     : in.pointer.type == engine::PointerEvent::Type::Move ? Kind::Move
                                                                           : Kind::Up;
            e.screen = in.pointer.screen;
            return e;
        case engine::InputEvent::Type::Key:
            e.kind = Kind::Key;
            e.key = in.key;
            return e;
        case engine::InputEvent::Type::Wheel:
            e.kind = Kind::Wheel;
            e.wheel = in.wheel;
            return e;
        case engine::InputEvent::Type::Back:
            e.kind = Kind::Back;
            return e;
        case engine::InputEvent::Type::Hidden:
            e.kind = Kind::Hidden;
            return e;
        case engine::InputEvent::Type::Shown:
            e.kind = Kind::Shown;
            return e;
        case engine::InputEvent::Type::Resize:
            e.kind = Kind::Resize;
            e.resize = in.screen;
            return e;
        case engine::InputEvent::Type::Quit:
            break;
    }
    // Closing the game ends the play; nothing to play back.
    return std::nullopt;
}

}  // namespace

LevelRecorder::LevelRecorder(engine::Engine& engine, const engine::Clock& clock, const engine::SettingsStore& store)
    : m_engine(engine), m_clock(clock), m_store(store) {
    m_engine.SetInputTap([this](const std::vector<engine::InputEvent>& events) { Note(events); });
}

// The tap holds a pointer to this recorder, so it is cleared here; otherwise the engine would go
// on calling into a destroyed object.
LevelRecorder::~LevelRecorder() { m_engine.SetInputTap({}); }

// Builds the start in a local Replay and moves it in after the last check that can fail. A refused
// start therefore leaves the previous m_replay as it was, though recording is already off.
bool LevelRecorder::Begin(std::uint64_t seed, std::string& error) {
    m_recording = false;
    if (!IsLevel(m_engine)) {
        error = "\"" + m_engine.ActiveScene().Name() + "\" is not a level";
        return false;
    }
    Replay r;
    r.gameVersion = GameVersion();
    r.level = m_engine.ActiveScene().Name();
    r.buildIndex = m_engine.ActiveScene().BuildIndex();
    const auto hash = LevelHash(m_engine.Assets(), r.level, error);
    if (!hash) return false;
    r.levelHash = *hash;
    r.seed = seed;
    r.clockTicks = m_clock.UtcTicks();
    r.offsetMinutes = m_clock.OffsetMinutes();
    r.decimalSeparator = m_clock.DecimalSeparator();
    // Only what the play reads: never the services' token or queue, which would put a secret
    // in every replay and each queued one inside the next.
    for (auto& e : m_store.All()) {
        if (keys::ReadByLevel(e.key, r.level)) r.store.push_back(std::move(e));
    }
    engine::Time& time = m_engine.GetTime();
    r.engineTime = time.TimeSinceStart();
    r.engineRealTime = time.RealTimeSinceStart();
    r.timeScale = time.TimeScale();
    r.screen = m_engine.GetInput().GetScreen();
    // Comes after the last early return, so that a failed start does not reseed the engine.
    m_engine.GetRandom().Seed(seed);
    m_replay = std::move(r);
    m_gameManager = m_engine.FindObjectOfType<GameManager>();
    m_board = m_engine.FindObjectOfType<Board>();
    m_score = m_engine.FindObjectOfType<ScoreManager>();
    m_scene = &m_engine.ActiveScene();
    m_frame = 0;
    m_endHanded = false;
    m_recording = true;
    return true;
}

void LevelRecorder::Note(const std::vector<engine::InputEvent>& events) {
    if (!m_recording) return;
    for (const auto& in : events) {
        auto e = FromInput(in, m_frame);
        if (!e) continue;
        if (e->kind != ReplayEvent::Kind::Move && e->kind != ReplayEvent::Kind::Up) TakeCheck();
        m_replay.events.push_back(*e);
    }
}

void LevelRecorder::TakeCheck() {
    // The input step comes before the frame's step: what shows now is what the last frame left.
    const std::int64_t before = m_frame - 1;
    auto& checks = m_replay.checks;
    // At frame 0 no frame lies before, so nothing is taken. Two keys in frame 120 give one check,
    // for frame 119, which keeps the frames strictly rising as ReadChecks demands.
    if (before < 0 || (!checks.empty() && checks.back().frame == before) || checks.size() >= Replay::MAX_CHECKS) {
        return;
    }
    checks.push_back({before, BoardCheck(m_engine, m_board.Get(), m_score.Get())});
}

void LevelRecorder::AfterFrame() {
    const bool sceneChanged = &m_engine.ActiveScene() != m_scene;
    // A play that reaches MAX_FRAMES (216000) is dropped, because the reader refuses frames beyond
    // it.
    if (m_recording && (sceneChanged || m_frame >= Replay::MAX_FRAMES)) m_recording = false;
    if (m_recording) {
        // Comes before the count goes up, so that endFrame is the number carried by the inputs of
        // the frame just stepped.
        NoteEnd();
        ++m_frame;
        return;
    }
    if (!sceneChanged || !m_nextSeed) return;
    // Noted even when the new scene is no level, or every later frame would look like another
    // change.
    m_scene = &m_engine.ActiveScene();
    std::string error;
    if (IsLevel(m_engine)) Begin(m_nextSeed(m_engine.ActiveScene().BuildIndex()), error);
}

void LevelRecorder::NoteEnd() {
    const GameManager* gm = m_gameManager.Get();
    const bool atEnd = gm && gm->CurrentPhase() == GameManager::Phase::End;
    if (!atEnd) {
        m_endHanded = false;
        return;
    }
    // Fires on entering the End phase, not on each frame spent in it; leaving the phase clears the
    // flag again.
    if (m_endHanded) return;
    m_endHanded = true;
    m_replay.result = *EndedLevel(m_engine, m_frame);
    // A loss may still go on ("+5 movimientos" bought at its window): the recording runs on,
    // and a later end hands on the whole attempt. A win, or leaving, ends it.
    if (m_replay.result.won) m_recording = false;
    for (const auto& finished : m_finished) finished(m_replay);
}

}  // namespace orbita::replay
