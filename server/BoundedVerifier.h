#pragma once
// A verifier that plays at most `slots` replays at once: past that a submission is refused at
// once (ServiceError Busy, answered 503 with Retry-After) rather than queued behind minutes of
// play, so that a burst cannot hold every request thread. Counts each play in the metrics.

#include <atomic>

#include "server/ReplayVerifier.h"

namespace server {

class ServiceMetrics;

class BoundedVerifier : public ReplayVerifier {
public:
    // `inner` and `metrics` outlive it; `slots` is 1 or more.
    BoundedVerifier(ReplayVerifier& inner, int slots, ServiceMetrics& metrics);

    std::optional<ReplayHeading> Heading(std::string_view replay, std::string& error) override;
    Verdict Verify(std::string_view replay) override;

private:
    ReplayVerifier& m_inner;
    const int m_slots;
    ServiceMetrics& m_metrics;
    std::atomic<int> m_taken{0};
};

}  // namespace server
