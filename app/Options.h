#pragma once
// The command line of the game and the headless runner.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbita::app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool autoplay = false;
    // Shows the developer's tools on the screens (the life actions, their "Debug: ..." line).
    bool developer = false;
    // The bot's way of choosing: "random" or "greedy".
    std::string bot = "random";
    bool botGiven = false;
    std::optional<std::string> scene;
    std::optional<int> buildIndex;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    // A replay to play back (docs/replays.md), and where --autoplay writes the bot's play as one.
    std::optional<std::filesystem::path> replay;
    std::optional<std::filesystem::path> record;
    std::optional<long> frames;
    std::optional<double> seconds;
    // The game-services server's address, "http://host:port".
    std::optional<std::string> services;
    // The viewport to lay the screens out for, "WxH" in any unit (540x1170, 390x844): the
    // logical screen stays 540 wide and follows its aspect from 9:16 to 9:21.
    std::optional<std::pair<int, int>> screen;
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace orbita::app
