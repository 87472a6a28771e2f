#pragma once
// The real check: the game's own replay player, run headless against the server's copy of the
// level data, holding the starting store to what the game can reach.

#include <filesystem>

#include "server/ReplayVerifier.h"

namespace server {

class GameReplayVerifier : public ReplayVerifier {
public:
    explicit GameReplayVerifier(std::filesystem::path assetsDir) : m_assetsDir(std::move(assetsDir)) {}

    std::optional<ReplayHeading> Heading(std::string_view replay, std::string& error) override;
    Verdict Verify(std::string_view replay) override;

private:
    std::filesystem::path m_assetsDir;
};

}  // namespace server
