#pragma once
// The bot's play of a level on a seed, recorded as the runner's `--autoplay --record` does, on a
// store of its own in `dir` (emptied before and after); empty when the level does not load.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

std::string BotReplay(const std::filesystem::path& dir, int level, std::uint64_t seed);

}  // namespace bench
