// The histogram as /metrics writes it.

#include <gtest/gtest.h>

#include <string>

#include "server/LatencyHistogram.h"

namespace server_test {
namespace {

TEST(LatencyHistogramTest, WritesItsSumWithEveryDigitItHolds) {
    server::LatencyHistogram histogram({0.005, 0.1, 1});
    // A long-running server's sum: six digits would lose the milliseconds.
    histogram.Observe(123456.789);
    histogram.Observe(0.25);
    std::string out;
    histogram.Write("orbita_test_seconds", "route=\"/x\",", out);
    EXPECT_NE(out.find("orbita_test_seconds_sum{route=\"/x\"} 123457.039\n"), std::string::npos) << out;
    EXPECT_NE(out.find("orbita_test_seconds_bucket{route=\"/x\",le=\"0.005\"} 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("orbita_test_seconds_bucket{route=\"/x\",le=\"1\"} 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("orbita_test_seconds_count{route=\"/x\"} 2\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace server_test
