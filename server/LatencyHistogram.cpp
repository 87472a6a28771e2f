/*
 * Counts durations into buckets and writes them out as Prometheus text. Observe raises one bucket
 * along with the sum and count; Write turns the separate buckets into the running totals the
 * format asks for.
 */
#include "server/LatencyHistogram.h"

#include <algorithm>
#include <charconv>

namespace server {

namespace {
// The shortest text that reads back as the same double: a sum of many durations keeps its
// digits.
std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
}  // namespace

LatencyHistogram::LatencyHistogram(std::vector<double> bounds)
    : m_bounds(std::move(bounds)), m_counts(m_bounds.size() + 1, 0) {}

void LatencyHistogram::Observe(double seconds) {
    // The first bound not below the value, so a bound belongs to its own bucket: with bounds 0.1
    // and 0.5, 0.1 goes to bucket 0, 0.3 to 1 and 0.7 to 2, the +Inf one.
    const auto at = std::lower_bound(m_bounds.begin(), m_bounds.end(), seconds);
    ++m_counts[static_cast<std::size_t>(at - m_bounds.begin())];
    m_sum += seconds;
    ++m_count;
}

void LatencyHistogram::Write(const std::string& name, const std::string& labels, std::string& out) const {
    std::uint64_t below = 0;
    for (std::size_t i = 0; i <= m_bounds.size(); ++i) {
        below += m_counts[i];
        const std::string le = i < m_bounds.size() ? Number(m_bounds[i]) : "+Inf";
        out += name + "_bucket{" + labels + "le=\"" + le + "\"} " + std::to_string(below) + "\n";
    }
    // The labels' trailing comma is there for `le` to follow; these lines have no `le`, so it is
    // cut off.
    const std::string plain = labels.empty() ? "" : "{" + labels.substr(0, labels.size() - 1) + "}";
    out += name + "_sum" + plain + " " + Number(m_sum) + "\n";
    out += name + "_count" + plain + " " + std::to_string(m_count) + "\n";
}

}  // namespace server
