/*
 * Limits concurrent plays with one atomic counter, without a lock or a queue. Verify claims a
 * slot, a Slot object returns it on every way out, and the inner verifier does the work.
 */
#include "server/BoundedVerifier.h"

#include <chrono>

#include "server/ServiceError.h"
#include "server/ServiceMetrics.h"

namespace server {

namespace {

// Gives the slot back however the play ends.
class Slot {
public:
    // Does not raise the count itself: Verify has done so already, and the destructor only takes
    // it back.
    Slot(std::atomic<int>& taken, ServiceMetrics& metrics) : m_taken(taken), m_metrics(metrics) {
        m_metrics.VerificationsInFlight(1);
    }
    ~Slot() {
        m_metrics.VerificationsInFlight(-1);
        --m_taken;
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    std::atomic<int>& m_taken;
    ServiceMetrics& m_metrics;
};

}  // namespace

BoundedVerifier::BoundedVerifier(ReplayVerifier& inner, int slots, ServiceMetrics& metrics)
    : m_inner(inner), m_slots(slots < 1 ? 1 : slots), m_metrics(metrics) {}

// Takes no slot, so headings are read even while every slot is busy.
std::optional<ReplayHeading> BoundedVerifier::Heading(std::string_view replay, std::string& error) {
    return m_inner.Heading(replay, error);
}

Verdict BoundedVerifier::Verify(std::string_view replay) {
    // fetch_add returns the count before it: with 2 slots, 0 and 1 go on, while 2 is refused and
    // undone.
    if (m_taken.fetch_add(1) >= m_slots) {
        --m_taken;
        m_metrics.RefusedBusy();
        throw ServiceError(ServiceFault::Busy, "every verification slot is taken");
    }
    const Slot slot(m_taken, m_metrics);
    const auto start = std::chrono::steady_clock::now();
    Verdict verdict = m_inner.Verify(replay);
    // Skipped when the inner verifier throws, so only plays that returned a verdict are timed.
    m_metrics.Verified(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return verdict;
}

}  // namespace server
