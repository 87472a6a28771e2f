#pragma once
// The bot's play of a level, recorded in this process as `--autoplay --record` does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "replay/Replay.h"

namespace testing_support {

struct BotPlay {
    int status = -1;
    // The bot's report line (or its error line).
    std::string output;
    std::optional<orbita::replay::Replay> replay;
};

// `prepare` writes the store before the level loads, as earlier plays would have.
BotPlay RecordBotPlay(int buildIndex, std::uint64_t seed,
                      const std::function<void(engine::SettingsStore&)>& prepare = {});

}  // namespace testing_support
