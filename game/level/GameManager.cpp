/*
 * Drives a level from its goal window to the load of the next scene. Start hands the goal's data
 * to the UI and starts one routine, which waits for BeginGame, polls the goal until the game is
 * over, lets the board settle, then shows the result and waits for ReloadScene. Button actions set
 * flags that the waiting routines look at each frame. The board's calls change the score and goals
 * meanwhile, and the poll sees the effect on a later pass. A life is staked when play begins and
 * settled in the end phase.
 */
#include "game/level/GameManager.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/audio/SoundManager.h"
#include "game/board/Board.h"
#include "game/board/GamePiece.h"
#include "game/common/Saturating.h"
#include "game/level/LevelGoalCollected.h"
#include "game/level/RectXformMover.h"
#include "game/level/ScoreManager.h"
#include "game/level/UIManager.h"
#include "game/lives/LivesManager.h"
#include "game/progress/Prefs.h"
#include "game/progress/SaveManager.h"
#include "game/services/GooglePlayGamesManager.h"
#include "game/services/ServicesServerClient.h"

namespace orbita {

namespace {
// Width per goal of the goal window's row of collection panels.
constexpr int GOAL_WINDOW_SPACING = 80;
}  // namespace

// A duplicate leaves before the lookups, so its references stay empty. The two goals must sit on
// this same object, while the board may be anywhere in the scene. Any of the three may be absent,
// so later code tests them before use.
void GameManager::Awake() {
    Singleton<GameManager>::Awake();
    if (IsDuplicate()) return;
    m_levelGoal = GetGameObject().GetComponent<orbita::LevelGoal>();
    m_levelGoalCollected = GetGameObject().GetComponent<LevelGoalCollected>();
    m_board = GetEngine().FindObjectOfType<Board>();
}

orbita::LevelGoal* GameManager::LevelGoal() const { return m_levelGoal.Get(); }

// False without a goal too, so a true answer also proves that m_levelGoal is set. PlayGameRoutine,
// ReturnGameRoutine and AddTime rely on that and use the goal with no test of their own.
bool GameManager::IsTimedLevel() const { return m_levelGoal && m_levelGoal->levelCounter == LevelCounter::Timer; }

void GameManager::Start() {
    if (IsDuplicate()) return;
    UIManager* ui = UIManager::Instance();
    // The stars stored at a win are this level's: an earlier level's count must not carry over.
    Prefs::Set(Prefs::Of(*this), keys::SCORE_STARS, 0);
    if (ui->scoreMeter) ui->scoreMeter->SetupStars(m_levelGoal.Get());
    if (ui->levelNameText) ui->levelNameText->SetText(GetEngine().ActiveScene().Name());
    ui->EnableCollectionGoalLayout(static_cast<bool>(m_levelGoalCollected));
    if (m_levelGoalCollected) ui->SetupCollectionGoalLayout(m_levelGoalCollected->collectionGoals);
    ui->EnableTimer(IsTimedLevel());
    ui->EnableMovesCounter(!IsTimedLevel());
    // On a moves level the two cancel out and the configured moves show; on a timed level
    // movesLeft stays one above.
    if (m_levelGoal) m_levelGoal->movesLeft = SaturatingAdd(m_levelGoal->movesLeft, 1);
    // Also writes the HUD's first number: 30 configured moves became 31 above, and this call
    // brings them back to 30 and shows them.
    UpdateMoves();
    StartRoutine(ExecuteGameLoop(), "ExecuteGameLoop");
}

// Each phase is awaited in turn, so none begins before the one ahead of it has finished. The last
// phase ends by loading a scene.
engine::Routine GameManager::ExecuteGameLoop() {
    co_await StartGameRoutine();
    co_await PlayGameRoutine();
    co_await WaitForBoardRoutine(0.5f);
    co_await EndGameRoutine();
}

engine::Routine GameManager::StartGameRoutine() {
    m_phase = Phase::Start;
    if (MessageWindow* window = WindowMovedOn()) {
        // back() on an empty list is undefined, hence the test; the last score goal is the one
        // shown.
        if (m_levelGoal && !m_levelGoal->scoreGoals.empty()) window->ShowScoreMessage(m_levelGoal->scoreGoals.back());
        window->ShowBackgroundInit(true);
        if (m_levelGoal) {
            if (IsTimedLevel()) {
                window->ShowTimedGoal(m_levelGoal->timeLeft);
            } else {
                window->ShowMovesGoal(m_levelGoal->movesLeft);
            }
        }
        if (m_levelGoalCollected) {
            window->ShowCollectionGoal(true);
            window->ShowCollectionCount(m_levelGoalCollected->PiecesToCollect());
            auto& store = Prefs::Of(*this);
            // A level already won leaves LEVEL_INDEX_OLD as it was, so replaying it does not move
            // that index.
            if (!store.HasKey(keys::LevelWin(GetEngine().ActiveScene().Name()))) {
                Prefs::Set(store, keys::LEVEL_INDEX_OLD, GetEngine().ActiveScene().BuildIndex());
            }
            if (window->collectionGoalLayout) {
                // The same goals were laid out in Start; this call fills the window's own row with
                // them.
                UIManager::Instance()->SetupCollectionGoalLayout(m_levelGoalCollected->collectionGoals,
                                                                 window->collectionGoalLayout, GOAL_WINDOW_SPACING);
            }
        } else {
            window->ShowCollectionGoal(false);
        }
    }
    while (!m_isReadyToBegin) co_await engine::NextFrame{};
    if (ScreenFader* fader = UIManager::Instance()->screenFader.Get()) fader->FadeOff();
    co_await engine::WaitForSeconds{0.5};
    if (Board* board = m_board.Get()) board->SetupBoard();
}

// Sets a flag that StartGameRoutine tests once a frame. When no life can be played the flag stays
// false and the routine goes on waiting, so a later press can still succeed.
void GameManager::BeginGame() {
    if (LivesManager::Instance()->canPlay()) {
        m_isReadyToBegin = true;
    } else {
        GetEngine().GetLog().Line("Error: no lives left to begin the level");
    }
}

engine::Routine GameManager::PlayGameRoutine() {
    m_phase = Phase::Play;
    // Exactly one stake per attempt: a win releases it, and playing again after a loss forfeits
    // it. ReturnGameRoutine takes no second one, because the lost attempt's stake is still open.
    LivesManager::Instance()->StakeLife();
    if (IsTimedLevel()) m_levelGoal->StartCountdown();
    co_await PollGoalRoutine();
}

// Both answers are read in the same pass, so they describe the same state of the goal. Without a
// goal nothing here can end the loop, and it runs until SetIsGameOver(true) is called.
engine::Routine GameManager::PollGoalRoutine() {
    // The outcome is the win test of the poll that first sees game over.
    while (!m_isGameOver) {
        if (m_levelGoal) {
            m_isGameOver = m_levelGoal->IsGameOver();
            m_isWinner = m_levelGoal->IsWinner();
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine GameManager::WaitForBoardRoutine(float delay) {
    m_phase = Phase::Settle;
    if (Timer* timer = UIManager::Instance()->timer.Get(); timer && IsTimedLevel()) {
        timer->FadeOff();
        timer->paused = true;
    }
    if (Board* board = m_board.Get()) {
        // Lets a swap that has just begun run its time before the flags below are read. The loop
        // then tests m_board anew each frame, as the board may be gone after a wait.
        co_await engine::WaitForSeconds{board->swapTime};
        // A turn taken before the end may still be on its way to its cascade: its points are
        // the player's, and the result must show them as the HUD will.
        while (m_board && (m_board->isRefilling || m_board->isSwiping)) co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{delay};
}

void GameManager::UpdateMoves() {
    if (!m_levelGoal || IsTimedLevel()) return;
    m_levelGoal->movesLeft = SaturatingSubtract(m_levelGoal->movesLeft, 1);
    if (auto& text = UIManager::Instance()->movesLeftText) text->SetText(std::to_string(m_levelGoal->movesLeft));
}

// The number goes up by 5, so 0 becomes 5. This does not resume a level that has ended; ReturnGame
// does that.
void GameManager::UpdateMovesBooster() {
    if (!m_levelGoal) return;
    m_levelGoal->movesLeft = SaturatingAdd(m_levelGoal->movesLeft, 5);
    if (auto& text = UIManager::Instance()->movesLeftText) text->SetText(std::to_string(m_levelGoal->movesLeft));
}

void GameManager::AddMove(int moveValue) {
    if (m_levelGoal && !IsTimedLevel()) m_levelGoal->AddMove(moveValue);
}

void GameManager::AddTime(int timeValue) {
    if (IsTimedLevel()) m_levelGoal->AddTime(timeValue);
}

void GameManager::ScorePoints(GamePiece* piece, int multiplier, int bonus) {
    if (!piece) return;
    ScoreManager* score = ScoreManager::Instance();
    // The product is taken in long long and clamped after the bonus is added, so it cannot
    // overflow on the way. A scoreValue of 20 with multiplier 3 and bonus 10 gives 70.
    score->AddScore(Saturate(static_cast<long long>(piece->scoreValue) * multiplier + bonus));
    // The goal gets the new total before its scoreStars are passed to the meter below, so the
    // order of these two steps matters.
    if (m_levelGoal) m_levelGoal->UpdateScoreStars(score->CurrentScore());
    if (ScoreMeter* meter = UIManager::Instance()->scoreMeter.Get(); meter && m_levelGoal) {
        meter->UpdateScoreMeter(score->CurrentScore(), m_levelGoal->scoreStars);
    }
    SoundManager* sound = SoundManager::Instance();
    if (piece->clearSound) sound->PlayClipAtPoint(piece->clearSound, {0, 0, 0}, sound->fxVolume, true, true);
}

void GameManager::UpdateCollectionGoals(GamePiece* pieceToCheck) {
    if (m_levelGoalCollected) m_levelGoalCollected->UpdateGoals(pieceToCheck);
}

void GameManager::ReloadScene() {
    if (LivesManager::Instance()->canPlay()) m_isReadyToReload = true;
}

// A win is stored before the wait for the button, so it is kept even if the player never goes on.
// A loss keeps its stake open during that wait, which lets ReturnGame take the attempt up again.
engine::Routine GameManager::EndGameRoutine() {
    m_phase = Phase::End;
    // Drops a press made before this phase, which would otherwise leave the result window at once.
    m_isReadyToReload = false;
    if (m_isWinner) {
        ShowWinScreen();
        StoreWin();
        LivesManager::Instance()->ReleaseStake();
    } else {
        ShowLoseScreen();
    }
    co_await engine::WaitForSeconds{1};
    if (ScreenFader* fader = UIManager::Instance()->screenFader.Get()) fader->FadeOn();
    while (!m_isReadyToReload) co_await engine::NextFrame{};
    engine::Engine& e = GetEngine();
    const std::string scene = e.ActiveScene().Name();
    // After a win at build index 4 the wait is for level 5; after a loss it is for 4 again.
    co_await WaitForDealtBoardRoutine(m_isWinner ? e.ActiveScene().BuildIndex() + 1 : e.ActiveScene().BuildIndex());
    if (m_isWinner) {
        SaveManager* save = SaveManager::Instance();
        save->SaveLevelOld(scene);
        save->SaveScore(ScoreManager::Instance()->CurrentScore());
        e.LoadScene(e.ActiveScene().BuildIndex() + 1);
    } else {
        // Playing again ends this attempt: its life is taken now.
        LivesManager::Instance()->ForfeitStake();
        e.LoadScene(scene);
    }
}

engine::Routine GameManager::WaitForDealtBoardRoutine(int buildIndex) {
    ServicesServerClient* server = GetEngine().GetService<ServicesServerClient>();
    if (!server) co_return;
    // The attempt just shown is reported now, and the level about to load is dealt its board
    // meanwhile: a play started at once on a board of its own would never rank. The wait is
    // bounded by the client's own timeout, and ends at once when the server fails or is away.
    server->AttemptOver(buildIndex);
    double waited = 0;
    while (server->BoardComing(buildIndex) && waited < BOARD_WAIT_SECONDS) {
        co_await engine::NextFrame{};
        // Unscaled time keeps the limit in real seconds even when game time is slowed or stopped.
        waited += GetEngine().GetTime().UnscaledDeltaSeconds();
    }
}

// Keeps HIGH_SCORE as a total in which a level counts once, with its latest score. With a total of
// 900 and an earlier 200 for this level, a replay worth 350 gives 900 - 200 + 350 = 1050; a lower
// replay brings the total down.
void GameManager::StoreWin() {
    auto& store = Prefs::Of(*this);
    engine::Engine& e = GetEngine();
    const std::string scene = e.ActiveScene().Name();
    const int buildIndex = e.ActiveScene().BuildIndex();
    const int score = ScoreManager::Instance()->CurrentScore();
    // Must be read before LevelWin is set further down, or a first win would pass for a replay and
    // earn no coins.
    if (store.HasKey(keys::LevelWin(scene))) {
        // A replay takes the level's earlier score out of the total before adding the new one.
        Prefs::Set(store, keys::HIGH_SCORE,
                   SaturatingSubtract(Prefs::Get(store, keys::HIGH_SCORE), store.GetInt(keys::LevelScore(scene))));
    } else {
        // A first win at build index 4 sets LEVEL_INDEX to 5.
        Prefs::Set(store, keys::LEVEL_INDEX, buildIndex + 1);
        store.SetInt(keys::LevelNumber(buildIndex), buildIndex);
        Prefs::Add(store, keys::COIN_VALUE, 3);
    }
    Prefs::Add(store, keys::HIGH_SCORE, score);
    store.SetInt(keys::LevelScore(scene), score);
    store.SetInt(keys::LevelStar(scene), Prefs::Get(store, keys::SCORE_STARS));
    store.SetInt(keys::LevelWin(scene), 1);
    // With a services server the achievements come from its verified total, never from this
    // editable one.
    if (!e.GetService<ServicesServerClient>()) {
        GooglePlayGamesManager::Instance()->SelectAchievement(Prefs::Get(store, keys::HIGH_SCORE));
    }
    ScoreManager::Instance()->SetHighScore(score);
}

// Returns null when the UI has no message window; callers then skip the window's content and carry
// on. A window without a mover is still returned and filled.
MessageWindow* GameManager::WindowMovedOn() {
    MessageWindow* window = UIManager::Instance()->messageWindow.Get();
    if (!window) return nullptr;
    if (auto* mover = window->GetGameObject().GetComponent<RectXformMover>()) mover->MoveOn();
    return window;
}

void GameManager::ShowWinScreen() {
    if (MessageWindow* window = WindowMovedOn()) {
        window->ShowWinMessage();
        window->ShowBackgroundInit(false);
        window->ShowTraslate(false);
        window->ShowBackgroundWin(true);
        // One window serves the start, win and lose screens, and a win can follow a loss in the
        // same scene through ReturnGame, so the lose background may still be on.
        window->ShowBackgroundLose(false);
        window->ShowBackgroundExit(false);
        window->ShowCollectionGoal(false);
        window->ShowGoalCaption(std::to_string(ScoreManager::Instance()->CurrentScore()), 0, 70);
        if (window->goalCompleteIcon) window->ShowGoalImage(window->goalCompleteIcon);
    }
    SoundManager::Instance()->PlayWinSound();
}

void GameManager::ShowLoseScreen() {
    if (MessageWindow* window = WindowMovedOn()) {
        window->ShowBackgroundInit(false);
        window->ShowBackgroundLose(true);
        window->ShowBackgroundExit(false);
        window->ShowCollectionGoal(false);
        window->ShowGoalCaption(IsTimedLevel() ? "Fuera de tiempo!" : "", 0, 70);
        if (window->goalFailedIcon) window->ShowGoalImage(window->goalFailedIcon);
    }
    SoundManager::Instance()->PlayLoseSound();
}

// The goal must already have moves or time again when this runs, or the first poll reports game
// over and the end phase returns. m_isGameOver is cleared because the poll loop would otherwise
// not run at all.
engine::Routine GameManager::ReturnGameRoutine() {
    // A fresh play phase: the goal polled each frame, then the settle and the end phases.
    m_isGameOver = false;
    m_phase = Phase::Play;
    if (IsTimedLevel()) m_levelGoal->StartCountdown();
    co_await PollGoalRoutine();
    co_await WaitForBoardRoutine(0.5f);
    co_await EndGameRoutine();
}

void GameManager::ReturnGame() {
    // The waiting end routine is a child of the loop, on this component too.
    StopAllRoutines();
    // Has to come after the stop, which would end this new routine as well.
    StartRoutine(ReturnGameRoutine(), "ExecuteGameLoop");
}

void GameManager::Register(engine::ComponentRegistry& registry) {
    registry.Add<GameManager>("GameManager")
        .Action("BeginGame", &GameManager::BeginGame)
        .Action("ReloadScene", &GameManager::ReloadScene)
        .Action("UpdateMoves", &GameManager::UpdateMoves)
        .Action("UpdateMovesBooster", &GameManager::UpdateMovesBooster)
        .Action("AddMove", &GameManager::AddMove)
        .Action("AddTime", &GameManager::AddTime);
}

}  // namespace orbita
