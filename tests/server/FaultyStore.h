/*
 * Wraps a real store so that a test can break it at a chosen moment and mend it again. The player,
 * deal, report, board and total calls run the fault and then forward to the inner store, so a
 * fault that throws leaves that store untouched. Migration, the schema version, shared limits and
 * the submission lookup forward without it, and health and statistics are answered here.
 */
#pragma once
// A store that answers through another until the test makes it fail: each call first runs
// `fault` (which may throw what the test wants the store to throw), and Healthy says `healthy`.

#include <functional>

#include "server/Store.h"

namespace server_test {

class FaultyStore : public server::Store {
public:
    // Only a reference is kept, so the inner store must outlive this one.
    explicit FaultyStore(server::Store& inner) : m_inner(inner) {}

    // Does nothing by default and must never be left empty, since calling an empty std::function
    // throws std::bad_function_call.
    std::function<void()> fault = [] {};
    bool healthy = true;

    void Migrate() override { m_inner.Migrate(); }
    int SchemaVersion() override { return m_inner.SchemaVersion(); }
    // Independent of `fault`: a store can report itself healthy while its calls throw, or the
    // reverse.
    bool Healthy() override { return healthy; }
    // Fixed numbers, whatever the inner store holds, so a test can expect exactly 3 and 8.
    server::StoreStats Stats() override { return {3, 8}; }
    std::unique_ptr<server::RateLimit> SharedLimit(const std::string& name, double burst, double perSecond) override {
        return m_inner.SharedLimit(name, burst, perSecond);
    }
    std::optional<std::int64_t> AddPlayer(const std::string& selector, const std::string& tokenHash,
                                          const std::string& name) override {
        fault();
        return m_inner.AddPlayer(selector, tokenHash, name);
    }
    std::optional<server::PlayerRecord> FindPlayer(const std::string& selector) override {
        fault();
        return m_inner.FindPlayer(selector);
    }
    server::Deal DealFor(std::int64_t playerId, int level, std::int64_t after, std::uint64_t freshSeed) override {
        fault();
        return m_inner.DealFor(playerId, level, after, freshSeed);
    }
    std::optional<server::DealRecord> FindDeal(std::int64_t playerId, int level, std::uint64_t seed) override {
        fault();
        return m_inner.FindDeal(playerId, level, seed);
    }
    server::ReportOutcome ReportPlay(
        const server::ScoreRecord& score,
        const std::function<std::string(const server::RecordedScore&)>& answerOf) override {
        // When this throws, `answerOf` is not called and no play is recorded.
        fault();
        return m_inner.ReportPlay(score, answerOf);
    }
    server::BoardView Board(std::optional<int> level, std::optional<std::int64_t> playerId, int top,
                            int neighbours) override {
        fault();
        return m_inner.Board(level, playerId, top, neighbours);
    }
    std::int64_t Total(std::int64_t playerId) override {
        fault();
        return m_inner.Total(playerId);
    }
    // Skips the fault, so a test can ask what was really recorded while the other calls still
    // fail.
    bool HasSubmission(std::int64_t submission) override { return m_inner.HasSubmission(submission); }

private:
    server::Store& m_inner;
};

}  // namespace server_test
