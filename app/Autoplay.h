#pragma once
// The runner's bot (--autoplay): taps the goal window's button (through the pointer, so that
// the play's replay holds the tap), then, whenever the board is
// still and the level is in play, makes one of the swaps that match (any, or with --bot greedy
// one that clears most), through the same pointer path a finger takes, until the level's end
// window shows. It prints one report line:
//
//   {"report":{"scene":"Level 1","won":true,"score":2460,"stars":2,"movesLeft":0,"timeLeft":null,
//              "swaps":20,"cascades":20,"simulatedSeconds":56.583,"wallSeconds":0.029}}
//
// movesLeft is null on a level counted in seconds and timeLeft on one counted in moves; swaps
// counts the swaps a turn took up, cascades the times the board began refilling. The bot swaps
// only once every piece has landed: a piece still dropping in ignores the turn's glide.
//
// The bot draws its moves from a random source of its own, seeded from --seed, not from the
// engine's: the game's draws (the fill, the refills) then follow the same sequence as a script
// run with the same seed would up to the first swap, and a change in how the bot chooses never
// changes the boards it is dealt.
//
// Each time the board comes to rest, and once more after the end window, it checks the board's
// invariants (BoardInvariants.h). It also holds the game to what a player sees: a swap made on a
// still board in play must start a turn, a swap that matches must start a cascade, the board
// must come to rest, and a still board in play must offer a move unless a countdown will end
// the level anyway. Any of these failing prints {"error":...,"board":...} and exits with 3.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "game/board/MoveFinder.h"

namespace orbita {
class Board;
class GameManager;
}  // namespace orbita

namespace orbita::app {

class GameHost;
class ScriptRunner;

class Autoplay {
public:
    // Exit statuses of Run besides 0.
    static constexpr int NOT_A_LEVEL = 2;
    static constexpr int FAILED = 3;

    // How the bot picks among the swaps that match: any, drawn at random, or one of those that
    // clear most pieces this turn (MoveFinder::Clears), ties drawn at random.
    enum class Choice { Random, Greedy };

    Autoplay(GameHost& host, ScriptRunner& runner, std::uint64_t seed, std::ostream& out,
             Choice choice = Choice::Random);

    // Plays the active scene to its end window: 0 with the report printed, NOT_A_LEVEL when the
    // scene has no game manager or board, FAILED with the error and the board printed.
    int Run();

    // The bot's source: the run's seed mixed, so that the bot and the game never share draws.
    static std::uint64_t BotSeed(std::uint64_t seed);

private:
    int Begin();
    int Play();
    int Finish();
    // One swap on a still board in play; false when it failed (the error is printed).
    bool MakeSwap(const SwapMove& move);
    SwapMove PickMove(const std::vector<SwapMove>& moves);
    void StepFrame();
    void AfterFrame();
    bool CheckAtRest(const Board& board);
    int Fail(const std::string& error);
    void Print(const nlohmann::ordered_json& j);
    double SimulatedSeconds() const;

    GameHost& m_host;
    ScriptRunner& m_runner;
    std::ostream& m_out;
    engine::Random m_random;
    Choice m_choice;
    std::vector<SwapMove> m_best;
    MoveFinder m_finder;
    engine::Ref<GameManager> m_gameManager;
    engine::Ref<Board> m_board;
    std::chrono::steady_clock::time_point m_wallStart;
    long m_frames = 0;
    int m_swaps = 0;
    int m_cascades = 0;
    bool m_wasRefilling = false;
    // The last swap that a turn took up, until the board next rests.
    bool m_turnPending = false;
    bool m_cascadeSinceSwap = false;
    std::string m_lastSwap;
    // Frames since the board was last still.
    long m_busyFrames = 0;
};

}  // namespace orbita::app
