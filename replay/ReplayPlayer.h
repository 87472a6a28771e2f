#pragma once
// Plays a replay back on an engine of its own: a fresh game on the level the replay names,
// seeded and clocked as it was, its settings store in memory holding what the level found,
// the platform's services only recording; each recorded input is queued for its frame and
// the engine stepped at the fixed step, until the end window shows. Nothing is written to disk.
//
//   ReplayPlayer player(replay, DefaultAssetsDir());
//   std::string error;
//   if (player.Begin(error)) player.PlayToEnd(error);
//
// The window's playback steps it a frame at a time and draws its engine.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/EngineTurn.h"
#include "engine/core/Ref.h"
#include "replay/Replay.h"

namespace engine {
class Engine;
class EngineCore;
class FakeClock;
class SettingsStore;
class GameServicesClient;
class NotificationScheduler;
class BrowserOpener;
}  // namespace engine

namespace orbita {
class Board;
class GameManager;
class ScoreManager;
}  // namespace orbita

namespace orbita::replay {

class ReplayPlayer {
public:
    ReplayPlayer(Replay replay, const std::filesystem::path& assetsDir);
    // Plays on `store`, empty, filled with what the replay holds; a store in memory when null.
    ReplayPlayer(Replay replay, const std::filesystem::path& assetsDir, std::unique_ptr<engine::SettingsStore> store);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Loads the level; false, with `error` set, when this build has no such level, its
    // version (LevelHash) differs, or it is not a level.
    bool Begin(std::string& error);
    // One frame with its inputs; nothing once the play has ended.
    void StepFrame();
    // The end window is up, or the recorded end frame has passed without it.
    bool Ended() const { return m_reached.has_value() || m_frame > m_replay.result.endFrame; }
    // Steps to the end; false, with `error` set, when the end window did not show by the
    // recorded end frame.
    bool PlayToEnd(std::string& error);
    // What the end window showed; nothing before it did.
    const std::optional<ReplayResult>& Reached() const { return m_reached; }
    bool Matches() const { return m_reached && *m_reached == m_replay.result; }
    // What was reached beside what the replay records, for a play that does not match, and
    // where it parted from the recording when its checks tell.
    std::string Mismatch() const;
    // Once a check has differed: the frame of the first input after the last check that held,
    // 0 when the first check differed (the play parted before any input). Nothing while every
    // check so far held, or when the file has none.
    std::optional<std::int64_t> PartedAt() const;
    // Frames stepped since the load.
    std::int64_t Frame() const { return m_frame; }
    // Swaps the board took up and cascades it began, as the bot's report counts them.
    int Swaps() const { return m_swaps; }
    int Cascades() const { return m_cascades; }
    const Replay& GetReplay() const { return m_replay; }
    engine::Engine& GetEngine() { return *m_engine; }
    // One more frame without inputs, after the end (the end window's stars lighting).
    void StepAfterEnd();
    // The frame of the next input still to come; nothing once every input has been given.
    std::optional<std::int64_t> NextInputFrame() const;
    // Nothing on screen moves but what waits for the player: a goal or end window at rest, or
    // a still board with no clock running. A viewer may pass over such a stretch.
    bool IsIdle() const;

private:
    void Step();
    void CountBoard();
    void CompareCheck();
    // "; it parted from the recording at the input of frame …", or nothing.
    std::string Parted() const;

    // First, so that it goes last: the engine that was current before is current again once
    // the player's own has gone (a page checks a replay between the frames of its own game).
    engine::EngineTurn m_callersTurn{nullptr};
    Replay m_replay;
    std::unique_ptr<engine::FakeClock> m_clock;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::SettingsStore> m_store;
    std::unique_ptr<engine::GameServicesClient> m_services;
    std::unique_ptr<engine::NotificationScheduler> m_notifications;
    std::unique_ptr<engine::BrowserOpener> m_browser;
    // Found once: a search of the scene each frame would cost more than the frame's inputs.
    engine::Ref<Board> m_board;
    engine::Ref<GameManager> m_gameManager;
    engine::Ref<ScoreManager> m_score;
    std::size_t m_next = 0;
    std::size_t m_nextCheck = 0;
    // The frame of the last check that held, and of the first that did not.
    std::int64_t m_lastHeld = -1;
    std::optional<std::int64_t> m_partedCheck;
    std::int64_t m_frame = 0;
    std::optional<ReplayResult> m_reached;
    int m_swaps = 0;
    int m_cascades = 0;
    bool m_wasSwiping = false;
    bool m_wasRefilling = false;
};

}  // namespace orbita::replay
