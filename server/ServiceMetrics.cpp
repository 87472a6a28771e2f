/*
 * Counts what the server does and writes the totals as one page of Prometheus text. Finished
 * requests and replay checks are added to maps and histograms under one mutex, while the gauges
 * and the refusal and error counters are atomics, moved without it. Text holds the same mutex as
 * it writes, so a request's count and its latency agree on the page; the atomics are read one
 * after another and may be a moment apart.
 */
#include "server/ServiceMetrics.h"

namespace server {

namespace {

// In seconds and ascending. Every route's histogram is made with these same bounds, so routes can
// be compared bucket by bucket.
const std::vector<double> REQUEST_BOUNDS{0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

// The help text goes out as it is, so it must hold no line break or backslash.
void Heading(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// For figures without labels. Whole numbers print exactly, but std::to_string would cut a double
// to six decimals.
template <typename Number>
void Sample(std::string& out, const char* name, Number value) {
    out += std::string(name) + " " + std::to_string(value) + "\n";
}

}  // namespace

void ServiceMetrics::Answered(const std::string& method, const std::string& route, int status, double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_requests[{route, method, status}];
    // The histogram is built only when the route is first seen; later calls find the one already
    // there and add to it.
    m_latency.try_emplace(route, REQUEST_BOUNDS).first->second.Observe(seconds);
}

void ServiceMetrics::Verified(double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_verifications;
    m_verification.Observe(seconds);
}

std::string ServiceMetrics::Text(const StoreStats& pool) const {
    std::string out;
    std::lock_guard lock(m_mutex);
    Heading(out, "orbita_http_requests_total", "counter", "Requests answered, by route pattern, method and status.");
    for (const auto& [key, count] : m_requests) {
        const auto& [route, method, status] = key;
        // Label values are not escaped, so none may hold a quote, a backslash or a line break. The
        // router passes route patterns and a fixed set of method names, giving for example
        // {route="/v1/deals",method="POST",status="200"}.
        out += "orbita_http_requests_total{route=\"" + route + "\",method=\"" + method + "\",status=\"" +
               std::to_string(status) + "\"} " + std::to_string(count) + "\n";
    }
    Heading(out, "orbita_http_request_duration_seconds", "histogram", "Time to answer a request, by route pattern.");
    for (const auto& [route, histogram] : m_latency) {
        histogram.Write("orbita_http_request_duration_seconds", "route=\"" + route + "\",", out);
    }
    Heading(out, "orbita_verifications_total", "counter", "Replays played to check them.");
    Sample(out, "orbita_verifications_total", m_verifications);
    Heading(out, "orbita_verification_duration_seconds", "histogram", "Time to play a replay to check it.");
    m_verification.Write("orbita_verification_duration_seconds", "", out);
    Heading(out, "orbita_verifications_in_flight", "gauge", "Replays being played now.");
    Sample(out, "orbita_verifications_in_flight", m_verifying.load());
    Heading(out, "orbita_submissions_in_progress", "gauge", "Submissions being answered now, verifying or not.");
    Sample(out, "orbita_submissions_in_progress", m_submissions.load());
    Heading(out, "orbita_verifications_refused_total", "counter", "Submissions answered 503: no verification slot.");
    Sample(out, "orbita_verifications_refused_total", m_refusedBusy.load());
    Heading(out, "orbita_database_errors_total", "counter", "Requests the database did not answer (503).");
    Sample(out, "orbita_database_errors_total", m_databaseErrors.load());
    Heading(out, "orbita_database_connections_in_use", "gauge", "Database connections lent to requests now.");
    Sample(out, "orbita_database_connections_in_use", pool.connectionsInUse);
    Heading(out, "orbita_database_connections", "gauge", "Database connections open.");
    Sample(out, "orbita_database_connections", pool.connections);
    return out;
}

}  // namespace server
