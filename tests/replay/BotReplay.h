#pragma once
// The bot's play of a level, recorded in this process as `--autoplay --record` does.

#include <cstdint>
#include <optional>
#include <string>

#include "replay/Replay.h"

namespace testing_support {

struct BotPlay {
    int status = -1;
    // The bot's report line (or its error line).
    std::string output;
    std::optional<orbita::replay::Replay> replay;
};

BotPlay RecordBotPlay(int buildIndex, std::uint64_t seed);

}  // namespace testing_support
