#pragma once
// The statements both stores run. Parameters are $1, $2…, which PostgreSQL numbers and SQLite
// reads as names, so one text serves both; no value is ever written into the text.

#include <string>
#include <string_view>

namespace server::sql {

// A migration: the schema version it brings the store to, and its statements.
struct Migration {
    int version;
    std::string_view statements;
};

inline constexpr std::string_view INSERT_PLAYER =
    "INSERT INTO players (selector, token_hash, name, created_at) VALUES ($1, $2, $3, $4) RETURNING id";
inline constexpr std::string_view FIND_PLAYER = "SELECT id, name, token_hash FROM players WHERE selector = $1";
inline constexpr std::string_view INSERT_SUBMISSION =
    "INSERT INTO submissions (player_id, level, level_hash, score, stars, replay_hash, received_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id";
// Returns a row only when the score was the first on its level or beat the best.
inline constexpr std::string_view RAISE_BEST =
    "INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (player_id, level) DO UPDATE SET level_hash = excluded.level_hash, "
    "score = excluded.score, stars = excluded.stars, reached_at = excluded.reached_at "
    "WHERE excluded.score > best_scores.score RETURNING score";
inline constexpr std::string_view BEST_ON_LEVEL = "SELECT score FROM best_scores WHERE player_id = $1 AND level = $2";
inline constexpr std::string_view TOTAL =
    "SELECT CAST(COALESCE(SUM(score), 0) AS BIGINT) FROM best_scores WHERE player_id = $1";
inline constexpr std::string_view HAS_SUBMISSION = "SELECT 1 FROM submissions WHERE id = $1";
inline constexpr std::string_view SCHEMA_VERSION = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
inline constexpr std::string_view MARK_MIGRATION =
    "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)";

// The ranked board of one level ($1) or, with `total`, of the sums of each level's best. The
// rows of `places` are (player_id, place, name, score); ties go to who reached them first.
std::string RankedBoard(bool total);
// The top $2 of the board.
std::string TopOfBoard(bool total);
// The places from $3 places above player $2 to $3 below; the total's board has no $1, so its
// numbers start at $1 for the player.
std::string AroundPlayer(bool total);

}  // namespace server::sql
