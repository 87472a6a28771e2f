#pragma once
// The statements both stores run. Parameters are $1, $2…, which PostgreSQL numbers and SQLite
// reads as names, so one text serves both; no value is ever written into the text. A time goes
// in as seconds since 1970 through to_timestamp($n) and comes out through epoch_seconds(column).

#include <string>
#include <string_view>

namespace server {
class SqlSession;
}

namespace server::sql {

// A name that reads like another's is refused by the unique folded name: no row comes back.
inline constexpr std::string_view INSERT_PLAYER =
    "INSERT INTO players (selector, token_hash, name, created_at, folded_name) VALUES ($1, $2, $3, to_timestamp($4), $5) "
    "ON CONFLICT (folded_name) DO NOTHING RETURNING id";
inline constexpr std::string_view FIND_PLAYER = "SELECT id, name, token_hash FROM players WHERE selector = $1";
inline constexpr std::string_view PLAYER_NAMES = "SELECT id, name FROM players ORDER BY id";
inline constexpr std::string_view FOLDED_NAME_TAKEN = "SELECT 1 FROM players WHERE folded_name = $1";
inline constexpr std::string_view RENAME_PLAYER = "UPDATE players SET name = $2, folded_name = $3 WHERE id = $1";

inline constexpr std::string_view LATEST_DEAL =
    "SELECT id, seed, state FROM deals WHERE player_id = $1 AND level = $2 ORDER BY id DESC LIMIT 1";
// Returns a row only when the deal was still open: the first of two racing requests wins.
inline constexpr std::string_view GIVE_UP_DEAL = "UPDATE deals SET state = 1 WHERE id = $1 AND state = 0 RETURNING id";
// No row when a racing request has just dealt the player's one open board of the level.
inline constexpr std::string_view INSERT_DEAL =
    "INSERT INTO deals (player_id, level, seed, state, issued_at) VALUES ($1, $2, $3, 0, to_timestamp($4)) "
    "ON CONFLICT (player_id, level) WHERE state = 0 DO NOTHING RETURNING id";
inline constexpr std::string_view ATTEMPTS = "SELECT COUNT(*) FROM deals WHERE player_id = $1 AND level = $2";
inline constexpr std::string_view FIND_DEAL =
    "SELECT id, state, COALESCE(replay_hash, ''), COALESCE(answer, '') FROM deals "
    "WHERE player_id = $1 AND level = $2 AND seed = $3";
inline constexpr std::string_view DEAL_BY_ID =
    "SELECT id, state, COALESCE(replay_hash, ''), COALESCE(answer, '') FROM deals WHERE id = $1";
// Returns a row only when the deal was open and belongs to the player: it is now reported.
inline constexpr std::string_view REPORT_DEAL =
    "UPDATE deals SET state = 2, replay_hash = $3 WHERE id = $1 AND player_id = $2 AND state = 0 RETURNING id";
inline constexpr std::string_view ANSWER_DEAL = "UPDATE deals SET answer = $2 WHERE id = $1";

inline constexpr std::string_view INSERT_SUBMISSION =
    "INSERT INTO submissions (player_id, level, level_hash, score, stars, replay_hash, received_at, deal_id, won) "
    "VALUES ($1, $2, $3, $4, $5, $6, to_timestamp($7), $8, $9) RETURNING id";
// Returns a row only when the score was the first on its level or beat the best.
inline constexpr std::string_view RAISE_BEST =
    "INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at, dealt) "
    "VALUES ($1, $2, $3, $4, $5, to_timestamp($6), 1) "
    "ON CONFLICT (player_id, level) DO UPDATE SET level_hash = excluded.level_hash, "
    "score = excluded.score, stars = excluded.stars, reached_at = excluded.reached_at, dealt = 1 "
    "WHERE excluded.score > best_scores.score RETURNING score";
inline constexpr std::string_view BEST_ON_LEVEL =
    "SELECT COALESCE((SELECT score FROM best_scores WHERE player_id = $1 AND level = $2), 0)";
inline constexpr std::string_view TOTAL =
    "SELECT CAST(COALESCE(SUM(score), 0) AS BIGINT) FROM best_scores WHERE player_id = $1";
inline constexpr std::string_view HAS_SUBMISSION = "SELECT 1 FROM submissions WHERE id = $1";
inline constexpr std::string_view SCHEMA_VERSION = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
inline constexpr std::string_view MARK_MIGRATION =
    "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, to_timestamp($2))";
// Before the times became timestamps, the version table kept seconds.
inline constexpr std::string_view MARK_MIGRATION_IN_SECONDS =
    "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)";
inline constexpr std::string_view SQLITE_HAS_VERSION_TABLE =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'";
inline constexpr std::string_view POSTGRESQL_HAS_VERSION_TABLE =
    "SELECT CASE WHEN to_regclass('schema_migrations') IS NULL THEN 0 ELSE 1 END";

// Spends $4 from bucket ($1, $2) of burst $3 earning $5 a second, on the database's clock so
// that every process counts the same time; a row only when there was enough.
inline constexpr std::string_view SPEND_FROM_BUCKET =
    "INSERT INTO rate_buckets AS b (name, key, tokens, at) "
    "SELECT $1, $2, CAST($3 AS DOUBLE PRECISION) - CAST($4 AS DOUBLE PRECISION), "
    "CAST(EXTRACT(EPOCH FROM clock_timestamp()) AS DOUBLE PRECISION) "
    "WHERE CAST($4 AS DOUBLE PRECISION) <= CAST($3 AS DOUBLE PRECISION) "
    "ON CONFLICT (name, key) DO UPDATE SET tokens = LEAST(CAST($3 AS DOUBLE PRECISION), b.tokens + "
    "GREATEST(0, excluded.at - b.at) * CAST($5 AS DOUBLE PRECISION)) - CAST($4 AS DOUBLE PRECISION), "
    "at = excluded.at WHERE LEAST(CAST($3 AS DOUBLE PRECISION), b.tokens + GREATEST(0, excluded.at - b.at) * "
    "CAST($5 AS DOUBLE PRECISION)) >= CAST($4 AS DOUBLE PRECISION) RETURNING tokens";
// Forgets the buckets of name $1 idle for $2 seconds: full again, as if never spent.
inline constexpr std::string_view PRUNE_BUCKETS =
    "DELETE FROM rate_buckets WHERE name = $1 "
    "AND at < CAST(EXTRACT(EPOCH FROM clock_timestamp()) AS DOUBLE PRECISION) - CAST($2 AS DOUBLE PRECISION)";

// The ranked board of one level ($1) or, with `total`, of the sums of each level's best. The
// rows of `places` are (player_id, place, name, score, dealt); ties go to who reached them first.
std::string RankedBoard(bool total);
// The top $2 of the board.
std::string TopOfBoard(bool total);
// The places from $3 places above player $2 to $3 below; the total's board has no $1, so its
// numbers start at $1 for the player.
std::string AroundPlayer(bool total);

}  // namespace server::sql
