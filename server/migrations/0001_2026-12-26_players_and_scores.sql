-- Players, every verified score, and each player's best on each level.
-- A store older than this file may already hold an empty version table.
CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at DOUBLE PRECISION NOT NULL);

-- dialect: sqlite
-- An INTEGER PRIMARY KEY is SQLite's own row number, numbered as rows come.
CREATE TABLE players (id INTEGER PRIMARY KEY, selector TEXT NOT NULL UNIQUE,
    token_hash TEXT NOT NULL, name TEXT NOT NULL, created_at REAL NOT NULL);
CREATE TABLE submissions (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL, level_hash TEXT NOT NULL, score INTEGER NOT NULL, stars INTEGER NOT NULL,
    replay_hash TEXT NOT NULL, received_at REAL NOT NULL);

-- dialect: postgresql
CREATE TABLE players (id BIGSERIAL PRIMARY KEY, selector TEXT NOT NULL UNIQUE,
    token_hash TEXT NOT NULL, name TEXT NOT NULL, created_at DOUBLE PRECISION NOT NULL);
CREATE TABLE submissions (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL, level_hash TEXT NOT NULL, score BIGINT NOT NULL, stars INTEGER NOT NULL,
    replay_hash TEXT NOT NULL, received_at DOUBLE PRECISION NOT NULL);

-- dialect: all
CREATE TABLE best_scores (player_id BIGINT NOT NULL REFERENCES players (id), level INTEGER NOT NULL,
    level_hash TEXT NOT NULL, score BIGINT NOT NULL, stars INTEGER NOT NULL,
    reached_at DOUBLE PRECISION NOT NULL, PRIMARY KEY (player_id, level));
