/*
 * Plays recorded input on a private engine and compares the outcome with the recorded one. The
 * constructor builds the engine and gives it a store, a clock and recording services; Begin must
 * then succeed before frames are stepped, as it loads the level and restores seed and time.
 * StepFrame queues the current frame's inputs, steps the engine, then counts board activity,
 * compares a recorded check and looks for the end window. The frame counter ties this together:
 * inputs, checks and the end frame are matched against it. What the checks found goes into the
 * error texts.
 */
#include "replay/ReplayPlayer.h"

#include <algorithm>

#include "engine/platform/BrowserOpener.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/RecordingGameServices.h"
#include "engine/platform/RecordingNotifications.h"
#include "engine/platform/SettingsStore.h"
#include "game/board/Board.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/ScoreManager.h"
#include "game/progress/LevelReads.h"
#include "replay/BoardCheck.h"
#include "replay/GameEngine.h"
#include "replay/LevelEnd.h"
#include "replay/LevelHash.h"

namespace orbita::replay {

namespace {

// Only the fields that belong to the event's kind are filled in; the others keep the defaults of a
// fresh InputEvent.
engine::InputEvent ToInput(const ReplayEvent& e) {
    using Kind = ReplayEvent::Kind;
    engine::InputEvent in;
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            in.type = engine::InputEvent::Type::Pointer;
            in.pointer.type = e.kind == Kind::Down   ? engine::PointerEvent::Type::Down
                              : e.kind == Kind::Move ? engine::PointerEvent::Type::Move
                                                     : engine::PointerEvent::Type::Up;
            in.pointer.screen = e.screen;
            break;
        case Kind::Key:
            in.type = engine::InputEvent::Type::Key;
            in.key = e.key;
            break;
        case Kind::Wheel:
            in.type = engine::InputEvent::Type::Wheel;
            in.wheel = e.wheel;
            break;
        case Kind::Back:
            in.type = engine::InputEvent::Type::Back;
            break;
        case Kind::Hidden:
            in.type = engine::InputEvent::Type::Hidden;
            break;
        case Kind::Shown:
            in.type = engine::InputEvent::Type::Shown;
            break;
        case Kind::Resize:
            in.type = engine::InputEvent::Type::Resize;
            in.screen = e.resize;
            break;
    }
    return in;
}

// Only the keys the level reads: a header of an older build holds the whole store.
void Fill(engine::SettingsStore& store, const Replay& replay) {
    for (const auto& e : replay.store) {
        if (!keys::ReadByLevel(e.key, replay.level)) continue;
        switch (e.kind) {
            case engine::SettingsStore::Kind::Int:
                store.SetInt(e.key, e.i);
                break;
            case engine::SettingsStore::Kind::Float:
                store.SetFloat(e.key, e.f);
                break;
            case engine::SettingsStore::Kind::String:
                store.SetString(e.key, e.s);
                break;
        }
    }
    // The end-of-frame hook commits as well, but this commit has the recorded values in place
    // before Begin loads the level.
    store.CommitFrame();
}

// The remainder is given in moves when movesLeft is set, otherwise in seconds, with 0 when neither
// is there. A win reads like "won, score 1200, 2 stars, 5 moves left, end window at frame 900".
std::string Describe(const ReplayResult& r) {
    return std::string(r.won ? "won" : "lost") + ", score " + std::to_string(r.score) + ", " + std::to_string(r.stars) +
           " stars, " +
           (r.movesLeft ? std::to_string(*r.movesLeft) + " moves left"
                        : std::to_string(r.timeLeft.value_or(0)) + " s left") +
           ", end window at frame " + std::to_string(r.endFrame);
}

}  // namespace

ReplayPlayer::ReplayPlayer(Replay replay, const std::filesystem::path& assetsDir)
    : ReplayPlayer(std::move(replay), assetsDir, nullptr) {}

// The replay member is declared before the clock, so the clock is built from the member and not
// from the parameter, which has been moved from by then.
ReplayPlayer::ReplayPlayer(Replay replay, const std::filesystem::path& assetsDir,
                           std::unique_ptr<engine::SettingsStore> store)
    : m_replay(std::move(replay)),
      m_clock(
          std::make_unique<engine::FakeClock>(m_replay.clockTicks, m_replay.offsetMinutes, m_replay.decimalSeparator)) {
    // Quiet: a server plays many at once, and what the game logs is kept in the engine's log.
    m_engine = MakeGameEngine({.assetsDir = assetsDir, .seed = m_replay.seed, .echoLog = false});
    // The engine has to exist by now, because a store opened in memory takes the engine's log.
    m_store = store ? std::move(store) : engine::SettingsStore::OpenInMemory(m_engine->GetLog());
    Fill(*m_store, m_replay);
    m_services = std::make_unique<engine::RecordingGameServices>();
    m_notifications = std::make_unique<engine::RecordingNotifications>();
    m_browser = std::make_unique<engine::RecordingBrowserOpener>();
    // The engine is given plain pointers here and below; the player keeps ownership, so these
    // objects have to outlive the engine.
    m_engine->SetService<engine::SettingsStore>(m_store.get());
    m_engine->SetService<engine::Clock>(m_clock.get());
    m_engine->SetService<engine::GameServicesClient>(m_services.get());
    m_engine->SetService<engine::NotificationScheduler>(m_notifications.get());
    m_engine->SetService<engine::BrowserOpener>(m_browser.get());
    // As the runner's host does: the store commits each frame, the service answers at its end.
    m_engine->AddEndOfFrameHook([store = m_store.get()] { store->CommitFrame(); });
    m_engine->AddEndOfFrameHook([services = m_services.get()] { services->DeliverPending(); });
}

// Members are destroyed in reverse order of declaration, which would free the store and the
// services before the engine that points to them. The explicit reset turns that order round.
ReplayPlayer::~ReplayPlayer() {
    // Scenes go first: their components may still write to the store as they are destroyed.
    m_engine.reset();
}

// Name and hash are compared before the load, so a replay of another level or version is refused
// without loading a scene. Each failure leaves its reason in error.
bool ReplayPlayer::Begin(std::string& error) {
    const auto name = m_engine->SceneNameAt(m_replay.buildIndex);
    if (!name || *name != m_replay.level) {
        error =
            "this game has no level \"" + m_replay.level + "\" at build index " + std::to_string(m_replay.buildIndex);
        return false;
    }
    const auto hash = LevelHash(m_engine->Assets(), m_replay.level, error);
    if (!hash) return false;
    if (*hash != m_replay.levelHash) {
        error = "the replay was made on another version of " + m_replay.level + " (level hash " + m_replay.levelHash +
                ", this game's is " + *hash + ")";
        return false;
    }
    // Laid out as it was recorded, so that each tap lands on what it landed on.
    m_engine->GetInput().SetScreen(m_replay.screen);
    // Seed, engine time and time scale are set only after this load, so random draws made while
    // loading do not shift the sequence that the first frame starts from.
    if (!m_engine->LoadSceneNow(m_replay.buildIndex)) {
        error = m_replay.level + " did not load: " + m_engine->GetLog().Entries().back().text;
        return false;
    }
    // As the recorder did at the load.
    m_engine->GetRandom().Seed(m_replay.seed);
    m_engine->GetTime().SetSinceStart(m_replay.engineTime, m_replay.engineRealTime);
    m_engine->GetTime().SetTimeScale(m_replay.timeScale);
    m_board = m_engine->FindObjectOfType<Board>();
    m_gameManager = m_engine->FindObjectOfType<GameManager>();
    m_score = m_engine->FindObjectOfType<ScoreManager>();
    // The score manager is looked up too, but its absence does not fail the load.
    if (!m_board || !m_gameManager) {
        error = "\"" + m_replay.level + "\" is not a level";
        return false;
    }
    return true;
}

// The clock moves first, so whatever reads it during the engine's step sees the time of this
// frame.
void ReplayPlayer::Step() {
    m_clock->Advance(Replay::FRAME_SECONDS);
    m_engine->Step(Replay::FRAME_SECONDS);
}

void ReplayPlayer::StepFrame() {
    if (Ended()) return;
    engine::Input& input = m_engine->GetInput();
    const auto& events = m_replay.events;
    // Relies on events being sorted by frame. With events at frames 0, 4, 4 and 9, frame 4 queues
    // both of its events and leaves m_next at 3. An event numbered below the current frame would
    // never match and would hold up those behind it.
    for (; m_next < events.size() && events[m_next].frame == m_frame; ++m_next) input.Queue(ToInput(events[m_next]));
    Step();
    CountBoard();
    // Runs after the step and before the counter moves on, so a check numbered 60 is compared with
    // the board as frame 60 left it.
    CompareCheck();
    const GameManager* gm = m_gameManager.Get();
    // An end window with inputs still to come is a loss the player went on from (moves bought
    // there): the play ends at the end window that follows its last input.
    const bool inputsLeft = m_next < events.size();
    // Setting the result makes Ended true, so later calls of StepFrame return at once. The counter
    // still holds the number of the frame just stepped.
    if (gm && gm->CurrentPhase() == GameManager::Phase::End && !inputsLeft) m_reached = EndedLevel(*m_engine, m_frame);
    // With a recorded end frame of 900, frame 900 is still stepped; Ended turns true when the
    // counter reaches 901.
    ++m_frame;
}

// Leaves the frame counter, the counts and the checks as they were, so the result stays fixed
// while the engine runs on.
void ReplayPlayer::StepAfterEnd() { Step(); }

std::optional<std::int64_t> ReplayPlayer::NextInputFrame() const {
    if (m_next >= m_replay.events.size()) return std::nullopt;
    return m_replay.events[m_next].frame;
}

bool ReplayPlayer::IsIdle() const {
    const Board* board = m_board.Get();
    const GameManager* gm = m_gameManager.Get();
    // A swap or refill under way rules out idleness in whatever phase the game is.
    if (!board || !gm || board->isSwiping || board->isRefilling) return false;
    switch (gm->CurrentPhase()) {
        case GameManager::Phase::Start:
        case GameManager::Phase::End:
            return true;
        case GameManager::Phase::Play: {
            // A countdown runs on while the player thinks: that is part of the play.
            const orbita::LevelGoal* goal = gm->LevelGoal();
            return goal && goal->levelCounter == LevelCounter::Moves;
        }
        case GameManager::Phase::Settle:
            // Settling counts as busy even when both board flags are clear.
            break;
    }
    return false;
}

// Counts changes from false to true, not frames: a swiping flag of false, true, true, false, true
// over five frames adds two swaps. The flags are sampled once a frame, so a change that comes and
// goes within one step is not seen.
void ReplayPlayer::CountBoard() {
    const Board* board = m_board.Get();
    if (!board) return;
    if (board->isSwiping && !m_wasSwiping) ++m_swaps;
    if (board->isRefilling && !m_wasRefilling) ++m_cascades;
    m_wasSwiping = board->isSwiping;
    m_wasRefilling = board->isRefilling;
}

void ReplayPlayer::CompareCheck() {
    const auto& checks = m_replay.checks;
    // Comparison stops for good at the first check that differs, so m_partedCheck keeps the
    // earliest one.
    if (m_partedCheck || m_nextCheck >= checks.size() || checks[m_nextCheck].frame != m_frame) return;
    const ReplayCheck& check = checks[m_nextCheck++];
    if (BoardCheck(*m_engine, m_board.Get(), m_score.Get()) == check.hash) {
        m_lastHeld = check.frame;
    } else {
        m_partedCheck = check.frame;
    }
}

std::optional<std::int64_t> ReplayPlayer::PartedAt() const {
    if (!m_partedCheck) return std::nullopt;
    if (m_lastHeld < 0) return 0;
    for (const ReplayEvent& e : m_replay.events) {
        // Say the check at 120 held and the one at 180 differs. With inputs at 95, 130 and 150 the
        // answer is 130; if the next input came only at 200, the smaller number, 180, is returned.
        if (e.frame > m_lastHeld) return std::min(e.frame, *m_partedCheck);
    }
    return *m_partedCheck;
}

// Starts with a semicolon because callers append it to a sentence; it is empty while no check has
// differed.
std::string ReplayPlayer::Parted() const {
    const auto at = PartedAt();
    if (!at) return {};
    if (m_lastHeld < 0) {
        return "; it parted from the recording before its first input: the check after frame " +
               std::to_string(*m_partedCheck) +
               " differs (did something draw from the game's random source while the level loaded?)";
    }
    return "; it parted from the recording at the input of frame " + std::to_string(*at) + " (the check after frame " +
           std::to_string(m_lastHeld) + " held, the one after frame " + std::to_string(*m_partedCheck) + " differs)";
}

bool ReplayPlayer::PlayToEnd(std::string& error) {
    while (!Ended()) StepFrame();
    // The loop ends because each StepFrame raises the counter, so an empty result here means the
    // recorded end frame went by. Returning true says only that the end window showed; Matches
    // tells whether the results agree.
    if (!m_reached) {
        error = "the play did not reach its end window by frame " + std::to_string(m_replay.result.endFrame) +
                ", where the replay says it ended" + Parted();
        return false;
    }
    return true;
}

// Does not call Matches itself, so for a play that agrees it would simply print the same result
// twice.
std::string ReplayPlayer::Mismatch() const {
    if (!m_reached) return "the play has not reached its end window";
    return "the play reached " + Describe(*m_reached) + "; the replay records " + Describe(m_replay.result) + Parted();
}

}  // namespace orbita::replay
