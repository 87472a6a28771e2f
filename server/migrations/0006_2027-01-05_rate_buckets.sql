-- dialect: postgresql
-- The rate limits' buckets, shared by every server process on the database. Unlogged: a crash
-- empties them, which only forgives what was spent.
CREATE UNLOGGED TABLE rate_buckets (name TEXT NOT NULL, key TEXT NOT NULL, tokens DOUBLE PRECISION NOT NULL,
    at DOUBLE PRECISION NOT NULL, PRIMARY KEY (name, key));
-- dialect: sqlite
-- One process owns a SQLite file, so its limits stay in that process (RateLimiter).
