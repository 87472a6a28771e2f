#pragma once
// Runs `check` on cases 0 to count − 1, a few at a time on threads of their own, as a server
// checks replays side by side; the failures, each as "case: what", in no set order.

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// `check` answers empty when its case holds; `name` names a case in a failure.
inline std::vector<std::string> InParallel(std::size_t count, const std::function<std::string(std::size_t)>& check,
                                           const std::function<std::string(std::size_t)>& name) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                if (std::string failure = check(i); !failure.empty()) {
                    std::lock_guard lock(mutex);
                    failures.push_back(name(i) + ": " + failure);
                }
            }
        });
    }
    for (auto& t : pool) t.join();
    return failures;
}

}  // namespace testing_support
