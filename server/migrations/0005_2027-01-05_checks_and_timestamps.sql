-- The database itself refuses what no play can score, and keeps its times as times.
-- Statements read a time as seconds since 1970 with epoch_seconds(column) and write one with
-- to_timestamp($n) on both stores. The attempts on a level are counted on deals_latest.

-- dialect: postgresql
-- PostgreSQL keeps microseconds: two times a microsecond apart still rank apart.
ALTER TABLE players ALTER COLUMN created_at TYPE TIMESTAMPTZ USING to_timestamp(created_at);
ALTER TABLE submissions ALTER COLUMN received_at TYPE TIMESTAMPTZ USING to_timestamp(received_at),
    ADD CONSTRAINT submissions_level CHECK (level > 0),
    ADD CONSTRAINT submissions_score CHECK (score >= 0),
    ADD CONSTRAINT submissions_stars CHECK (stars BETWEEN 0 AND 3);
ALTER TABLE best_scores ALTER COLUMN reached_at TYPE TIMESTAMPTZ USING to_timestamp(reached_at),
    ADD CONSTRAINT best_scores_level CHECK (level > 0),
    ADD CONSTRAINT best_scores_score CHECK (score >= 0),
    ADD CONSTRAINT best_scores_stars CHECK (stars BETWEEN 0 AND 3);
ALTER TABLE deals ALTER COLUMN issued_at TYPE TIMESTAMPTZ USING to_timestamp(issued_at),
    ADD CONSTRAINT deals_level CHECK (level > 0),
    ADD CONSTRAINT deals_state CHECK (state BETWEEN 0 AND 2);
ALTER TABLE schema_migrations ALTER COLUMN applied_at TYPE TIMESTAMPTZ USING to_timestamp(applied_at);
CREATE FUNCTION epoch_seconds(at TIMESTAMPTZ) RETURNS DOUBLE PRECISION LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT CAST(EXTRACT(EPOCH FROM at) AS DOUBLE PRECISION)';

-- dialect: sqlite
-- SQLite has no time type: the times stay REAL seconds since 1970, the very double the server
-- wrote, and the store gives epoch_seconds() and to_timestamp() as functions that return it.
-- A CHECK cannot be added to a table there, so the tables are made again; the store turns the
-- foreign keys off around this step and checks them all before it commits.
CREATE TABLE deals_checked (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL CHECK (level > 0), seed TEXT NOT NULL,
    state INTEGER NOT NULL CHECK (state BETWEEN 0 AND 2), issued_at REAL NOT NULL,
    replay_hash TEXT, answer TEXT);
INSERT INTO deals_checked (id, player_id, level, seed, state, issued_at, replay_hash, answer)
    SELECT id, player_id, level, seed, state, issued_at, replay_hash, answer FROM deals;
DROP TABLE deals;
ALTER TABLE deals_checked RENAME TO deals;
CREATE UNIQUE INDEX deals_open ON deals (player_id, level) WHERE state = 0;
CREATE UNIQUE INDEX deals_by_seed ON deals (player_id, level, seed);
CREATE INDEX deals_latest ON deals (player_id, level, id);

CREATE TABLE submissions_checked (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL CHECK (level > 0), level_hash TEXT NOT NULL,
    score INTEGER NOT NULL CHECK (score >= 0), stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3),
    replay_hash TEXT NOT NULL, received_at REAL NOT NULL, deal_id INTEGER REFERENCES deals (id),
    won INTEGER NOT NULL DEFAULT 1);
INSERT INTO submissions_checked (id, player_id, level, level_hash, score, stars, replay_hash, received_at,
        deal_id, won)
    SELECT id, player_id, level, level_hash, score, stars, replay_hash, received_at, deal_id, won FROM submissions;
DROP TABLE submissions;
ALTER TABLE submissions_checked RENAME TO submissions;
CREATE INDEX submissions_by_player ON submissions (player_id);
CREATE UNIQUE INDEX submissions_by_replay ON submissions (replay_hash) WHERE deal_id IS NOT NULL;

CREATE TABLE best_scores_checked (player_id INTEGER NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL CHECK (level > 0), level_hash TEXT NOT NULL,
    score INTEGER NOT NULL CHECK (score >= 0), stars INTEGER NOT NULL CHECK (stars BETWEEN 0 AND 3),
    reached_at REAL NOT NULL, dealt INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (player_id, level));
INSERT INTO best_scores_checked (player_id, level, level_hash, score, stars, reached_at, dealt)
    SELECT player_id, level, level_hash, score, stars, reached_at, dealt FROM best_scores;
DROP TABLE best_scores;
ALTER TABLE best_scores_checked RENAME TO best_scores;
CREATE INDEX best_scores_by_level ON best_scores (level, score DESC, reached_at);
