#pragma once
// Durations counted into fixed buckets, written as a Prometheus histogram. Not locked: its owner
// (ServiceMetrics) holds the lock.

#include <cstdint>
#include <string>
#include <vector>

namespace server {

class LatencyHistogram {
public:
    // Upper bounds in seconds, rising; a last +Inf bucket is implied.
    explicit LatencyHistogram(std::vector<double> bounds);

    void Observe(double seconds);
    // The _bucket, _sum and _count lines of `name`; `labels` is empty or `a="b",` with its comma.
    void Write(const std::string& name, const std::string& labels, std::string& out) const;

private:
    std::vector<double> m_bounds;
    // Per bucket, not cumulative: Write adds them up.
    std::vector<std::uint64_t> m_counts;
    double m_sum = 0;
    std::uint64_t m_count = 0;
};

}  // namespace server
