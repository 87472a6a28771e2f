/*
 * Plays a replay to its end with no window and prints the outcome as a JSON line; it also writes a
 * replay out by replacing the target file. Playback goes from file text to parsed replay to
 * player, and the scene name and HUD are then read from the player's own engine. A failure on the
 * way prints an error line alone, while a play that ended elsewhere prints its report first and
 * the error after it.
 */
#include "app/ReplayRun.h"

#include <chrono>
#include <cmath>
#include <ostream>

#include "app/HudDump.h"
#include "app/JsonLine.h"
#include "engine/platform/FileReplace.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayText.h"

namespace orbita::app {

namespace {

// At most 300 further steps, so a star that keeps lighting cannot hold the run open.
constexpr long STAR_FRAMES = 5 * 60;

// To the millisecond: 12.34567 becomes 12.346.
double Rounded(double seconds) { return std::round(seconds * 1000) / 1000; }

// An absent value becomes a JSON null, so the report has the same keys for every level.
nlohmann::ordered_json OptionalInt(const std::optional<int>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

int Refuse(std::ostream& out, const std::string& error) {
    PrintJsonLine(out, {{"error", "replay refused: " + error}});
    return 2;
}

}  // namespace

bool WriteReplay(const std::filesystem::path& file, const replay::Replay& replay, std::string& error) {
    return engine::ReplaceFile(file, replay::ReplayFile::Write(replay), error);
}

int PlayReplayHeadless(const std::filesystem::path& file, std::ostream& out) {
    const auto wallStart = std::chrono::steady_clock::now();
    std::string error;
    const auto text = replay::ReadReplayText(file, error);
    if (!text) return Refuse(out, error);
    auto replay = replay::ReplayFile::Read(*text, error);
    if (!replay) return Refuse(out, file.string() + ": " + error);
    replay::ReplayPlayer player(std::move(*replay), replay::DefaultAssetsDir());
    if (!player.Begin(error) || !player.PlayToEnd(error)) return Refuse(out, error);
    // Read only after PlayToEnd has succeeded; before that there may be no result to dereference.
    const replay::ReplayResult& reached = *player.Reached();
    engine::Engine& engine = player.GetEngine();
    nlohmann::ordered_json report{
        {"scene", engine.ActiveScene().Name()},
        {"won", reached.won},
        {"score", reached.score},
        {"stars", reached.stars},
        {"movesLeft", OptionalInt(reached.movesLeft)},
        {"timeLeft", OptionalInt(reached.timeLeft)},
        {"swaps", player.Swaps()},
        {"cascades", player.Cascades()},
        {"simulatedSeconds", Rounded(static_cast<double>(player.Frame()) * replay::Replay::FRAME_SECONDS)},
    };
    // The report's figures are already taken, so these steps change only what the HUD below shows.
    for (long i = 0; i < STAR_FRAMES && AStarIsLighting(engine); ++i) player.StepAfterEnd();
    std::string hudError;
    // A HUD that cannot be dumped leaves "hud" out of the report and does not fail the run.
    if (auto hud = DumpHud(engine, hudError)) report["hud"] = std::move((*hud)["hud"]);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    report["wallSeconds"] = Rounded(wall.count());
    report["matches"] = player.Matches();
    PrintJsonLine(out, {{"report", std::move(report)}});
    if (!player.Matches()) return Refuse(out, player.Mismatch());
    return 0;
}

}  // namespace orbita::app
