-- Boards the server deals; a play ranks only on one. Scores kept before stay, not dealt;
-- a replay is reported once (replays accepted before may repeat, as they did then).
-- After these statements the server gives every player a folded name (SqlStore::FoldNames).

-- dialect: sqlite
CREATE TABLE deals (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL, seed TEXT NOT NULL, state INTEGER NOT NULL, issued_at REAL NOT NULL,
    replay_hash TEXT, answer TEXT);

-- dialect: postgresql
CREATE TABLE deals (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL, seed TEXT NOT NULL, state INTEGER NOT NULL, issued_at DOUBLE PRECISION NOT NULL,
    replay_hash TEXT, answer TEXT);

-- dialect: all
CREATE UNIQUE INDEX deals_open ON deals (player_id, level) WHERE state = 0;
CREATE UNIQUE INDEX deals_by_seed ON deals (player_id, level, seed);
-- Also counts the attempts on a level.
CREATE INDEX deals_latest ON deals (player_id, level, id);
ALTER TABLE submissions ADD COLUMN deal_id BIGINT REFERENCES deals (id);
ALTER TABLE submissions ADD COLUMN won INTEGER NOT NULL DEFAULT 1;
CREATE UNIQUE INDEX submissions_by_replay ON submissions (replay_hash) WHERE deal_id IS NOT NULL;
ALTER TABLE best_scores ADD COLUMN dealt INTEGER NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN folded_name TEXT;
