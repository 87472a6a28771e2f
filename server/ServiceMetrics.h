#pragma once
// What an operator watches, counted as the server runs and written in the Prometheus text format
// (0.0.4) for GET /metrics. Requests are labelled by their route's pattern, never the raw path,
// so that what a client sends cannot grow the labels. Safe from every thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "server/LatencyHistogram.h"
#include "server/Store.h"

namespace server {

class ServiceMetrics {
public:
    void Answered(const std::string& method, const std::string& route, int status, double seconds);
    void Verified(double seconds);
    // A submission refused because every verification slot was taken.
    void RefusedBusy() { ++m_refusedBusy; }
    void DatabaseError() { ++m_databaseErrors; }
    // Gauges, moved by whoever starts and ends the work.
    void VerificationsInFlight(int delta) { m_verifying += delta; }
    void SubmissionsInProgress(int delta) { m_submissions += delta; }

    std::string Text(const StoreStats& pool) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::tuple<std::string, std::string, int>, std::uint64_t> m_requests;
    std::map<std::string, LatencyHistogram> m_latency;
    std::uint64_t m_verifications = 0;
    LatencyHistogram m_verification{{0.01, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30}};
    std::atomic<std::uint64_t> m_refusedBusy{0};
    std::atomic<std::uint64_t> m_databaseErrors{0};
    std::atomic<int> m_verifying{0};
    std::atomic<int> m_submissions{0};
};

}  // namespace server
