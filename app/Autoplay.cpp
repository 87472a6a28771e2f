#include "app/Autoplay.h"

#include <cmath>
#include <ostream>

#include "app/BoardDump.h"
#include "app/GameHost.h"
#include "app/HudDump.h"
#include "app/JsonLine.h"
#include "app/ScriptRunner.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Board.h"
#include "game/board/BoardInvariants.h"
#include "game/board/GamePiece.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/ScoreManager.h"
#include "game/level/ScoreMeter.h"
#include "game/level/ScoreStar.h"

namespace orbita::app {

namespace {

constexpr double STEP = engine::HeadlessBackend::FIXED_STEP;
// The goal window slides in and the board drops in well within this.
constexpr double START_SECONDS = 10;
// Longer than any cascade with its chains, refills and shuffles.
constexpr double REST_SECONDS = 120;
constexpr double STAR_SECONDS = 5;
// Far beyond a level of moves or a countdown with every time bonus.
constexpr double LEVEL_SECONDS = 3600;

long FramesOf(double seconds) { return std::lround(seconds / STEP); }

double Rounded(double seconds) { return std::round(seconds * 1000) / 1000; }

// A piece still dropping in ignores the turn's glide, and the turn then finds no match: the bot,
// like a player, waits for the pieces to land before it swaps.
bool AnyPieceGliding(const Board& board) {
    const PieceGrid& grid = board.AllGamePieces();
    for (int i = 0; i < grid.Size(); ++i) {
        if (const GamePiece* piece = grid[i].Get(); piece && piece->IsMoving()) return true;
    }
    return false;
}

}  // namespace

std::uint64_t Autoplay::BotSeed(std::uint64_t seed) {
    // splitmix64: neighbouring seeds give unrelated sources.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Autoplay::Autoplay(GameHost& host, ScriptRunner& runner, std::uint64_t seed, std::ostream& out, Choice choice)
    : m_host(host), m_runner(runner), m_out(out), m_random(BotSeed(seed)), m_choice(choice) {
    // Every frame, the bot's own and those of the swaps it makes through the runner.
    m_runner.SetAfterFrame([this] { AfterFrame(); });
}

int Autoplay::Run() {
    m_wallStart = std::chrono::steady_clock::now();
    engine::Engine& engine = m_host.GetEngine();
    m_gameManager = engine.FindObjectOfType<GameManager>();
    m_board = engine.FindObjectOfType<Board>();
    if (!m_gameManager || !m_board) {
        Print({{"error", "autoplay needs a level: scene \"" + engine.ActiveScene().Name() + "\" has no " +
                             (m_gameManager ? "Board" : "GameManager")}});
        return NOT_A_LEVEL;
    }
    // A level already under way (moves bought at its lose window) is played on from where it is.
    const bool started = m_gameManager->CurrentPhase() != GameManager::Phase::Start;
    if (const int status = started ? 0 : Begin(); status != 0) return status;
    return Play();
}

int Autoplay::Begin() {
    engine::Engine& engine = m_host.GetEngine();
    // Tapped once its window has slid onto the screen, as a finger can only tap it there.
    const auto hasButton = [&] {
        const engine::GameObject* o = engine.Find("MessageButton");
        const auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        return o && o->GetComponent<engine::Button>() && rect &&
               engine.GetInput().GetScreen().Contains(rect->ScreenCentre());
    };
    for (long i = 0; !hasButton(); ++i) {
        if (i == FramesOf(START_SECONDS)) return Fail("no active MessageButton to begin the level with");
        StepFrame();
    }
    std::string error;
    if (!m_runner.TapObject("MessageButton", error)) return Fail(error);
    for (long i = 0; m_gameManager && m_gameManager->CurrentPhase() == GameManager::Phase::Start; ++i) {
        if (i == FramesOf(START_SECONDS)) {
            const auto& log = engine.GetLog().Entries();
            return Fail("the level did not begin after MessageButton" +
                        (log.empty() ? std::string() : ": the log's last line is \"" + log.back().text + "\""));
        }
        StepFrame();
    }
    return 0;
}

int Autoplay::Play() {
    bool restChecked = false;
    for (;;) {
        GameManager* gm = m_gameManager.Get();
        Board* board = m_board.Get();
        if (!gm || !board) return Fail("the level's game manager or board went away");
        if (gm->CurrentPhase() == GameManager::Phase::End) return Finish();
        if (SimulatedSeconds() > LEVEL_SECONDS) return Fail("the level has not ended after 3600 s");
        if (!IsBoardStill(*board)) {
            restChecked = false;
            if (m_busyFrames > FramesOf(REST_SECONDS)) return Fail("the board has not come to rest in 120 s");
            StepFrame();
            continue;
        }
        if (!restChecked) {
            if (!CheckAtRest(*board)) return FAILED;
            restChecked = true;
        }
        if (gm->CurrentPhase() == GameManager::Phase::Play && !gm->IsGameOver() && !AnyPieceGliding(*board)) {
            const std::vector<SwapMove>& moves = m_finder.FindAll(board->AllGamePieces());
            if (!moves.empty()) {
                if (!MakeSwap(PickMove(moves))) return FAILED;
                continue;
            }
            const orbita::LevelGoal* goal = gm->LevelGoal();
            if (!goal || goal->levelCounter != LevelCounter::Timer) {
                return Fail("no swap is left on a still board, and the level counts moves");
            }
        }
        StepFrame();
    }
}

SwapMove Autoplay::PickMove(const std::vector<SwapMove>& moves) {
    const std::vector<SwapMove>* pool = &moves;
    if (m_choice == Choice::Greedy) {
        m_best.clear();
        int most = 0;
        for (const SwapMove& move : moves) {
            const int clears = m_finder.Clears(move);
            if (clears > most) m_best.clear();
            if (clears >= most) {
                most = clears;
                m_best.push_back(move);
            }
        }
        pool = &m_best;
    }
    return (*pool)[static_cast<std::size_t>(m_random.Range(0, static_cast<int>(pool->size())))];
}

bool Autoplay::MakeSwap(const SwapMove& move) {
    m_lastSwap = CellText(move.fromX, move.fromY) + " to " + CellText(move.toX, move.toY);
    std::string error;
    if (!m_runner.SwapCells(move.fromX, move.fromY, move.toX, move.toY, error)) {
        Fail("swap " + m_lastSwap + ": " + error);
        return false;
    }
    const GameManager* gm = m_gameManager.Get();
    const Board* board = m_board.Get();
    if (!gm || !board) return true;  // the next round reports it
    // Counted when a turn took it up: a release in the frame the level ended starts none.
    if (board->isSwiping) ++m_swaps;
    // Released on a still board in play, with the level still in play after that frame: the
    // turn has begun (it glides for swapTime, so it is still running).
    const bool inPlay = gm->CurrentPhase() == GameManager::Phase::Play && !gm->IsGameOver();
    if (inPlay && !board->isSwiping && !board->isRefilling) {
        Fail("the board did not take up the swap " + m_lastSwap);
        return false;
    }
    m_turnPending = board->isSwiping;
    m_cascadeSinceSwap = false;
    return true;
}

int Autoplay::Finish() {
    engine::Engine& engine = m_host.GetEngine();
    const GameManager& gm = *m_gameManager.Get();
    const orbita::LevelGoal* goal = gm.LevelGoal();
    const ScoreManager* score = engine.FindObjectOfType<ScoreManager>();
    const bool timed = goal && goal->levelCounter == LevelCounter::Timer;
    nlohmann::ordered_json report{
        {"scene", engine.ActiveScene().Name()},
        {"won", gm.IsWinner()},
        {"score", score ? score->CurrentScore() : 0},
        {"stars", goal ? goal->scoreStars : 0},
        {"movesLeft", goal && !timed ? nlohmann::ordered_json(goal->movesLeft) : nlohmann::ordered_json(nullptr)},
        {"timeLeft", goal && timed ? nlohmann::ordered_json(goal->timeLeft) : nlohmann::ordered_json(nullptr)},
        {"swaps", m_swaps},
        {"cascades", m_cascades},
        {"simulatedSeconds", Rounded(SimulatedSeconds())},
    };
    // What the HUD showed with the end window, as the hud dump gives it, once its stars have lit.
    for (long i = 0; i < FramesOf(STAR_SECONDS) && AStarIsLighting(engine); ++i) StepFrame();
    std::string hudError;
    if (auto hud = DumpHud(engine, hudError)) report["hud"] = std::move((*hud)["hud"]);
    // The end window waits only for isRefilling, so a turn may still be on its way to its
    // cascade; the board is checked once that has rested too. The report is what the window
    // showed.
    for (;;) {
        const Board* board = m_board.Get();
        if (!board) return Fail("the board went away after the end window");
        if (IsBoardStill(*board)) {
            if (!CheckAtRest(*board)) return FAILED;
            break;
        }
        if (m_busyFrames > FramesOf(REST_SECONDS)) return Fail("the board has not come to rest in 120 s");
        StepFrame();
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - m_wallStart;
    report["wallSeconds"] = Rounded(wall.count());
    Print({{"report", std::move(report)}});
    return 0;
}

bool Autoplay::CheckAtRest(const Board& board) {
    if (auto broken = CheckBoardInvariants(board)) {
        Fail("board invariant broken: " + *broken);
        return false;
    }
    if (m_turnPending) {
        m_turnPending = false;
        if (!m_cascadeSinceSwap) {
            Fail("the swap " + m_lastSwap + " matches, but the board refused it");
            return false;
        }
    }
    return true;
}

void Autoplay::StepFrame() { m_runner.Frames(1); }

void Autoplay::AfterFrame() {
    ++m_frames;
    const Board* board = m_board.Get();
    if (!board) return;
    if (board->isRefilling && !m_wasRefilling) {
        ++m_cascades;
        m_cascadeSinceSwap = true;
    }
    m_wasRefilling = board->isRefilling;
    m_busyFrames = IsBoardStill(*board) ? 0 : m_busyFrames + 1;
}

int Autoplay::Fail(const std::string& error) {
    std::string dumpError;
    auto dump = DumpBoard(m_host.GetEngine(), dumpError);
    nlohmann::ordered_json line{{"error", error}};
    line["board"] = dump ? (*dump)["board"] : nlohmann::ordered_json(nullptr);
    Print(line);
    return FAILED;
}

void Autoplay::Print(const nlohmann::ordered_json& j) { PrintJsonLine(m_out, j); }

double Autoplay::SimulatedSeconds() const { return static_cast<double>(m_frames) * STEP; }

}  // namespace orbita::app
