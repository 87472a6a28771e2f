#pragma once
// Delayed and repeated calls on a component, in scaled time. A call that is due runs in the
// frame's delayed-call step; calls of inactive objects wait until their object is active again.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;
class Time;

class Invoker {
public:
    explicit Invoker(const Time& time) : m_time(time) {}

    void Add(Component* owner, std::function<void()> method, double delay, double interval, bool repeat);
    void CancelAll(Component* owner);
    void Step();
    std::size_t PendingCount() const { return m_calls.size(); }

private:
    struct Call {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        std::function<void()> method;
        double due = 0;
        double interval = 0;
        bool repeat = false;
        std::int64_t sinceFrame = 0;
    };
    const Time& m_time;
    std::vector<Call> m_calls;
    std::uint64_t m_nextId = 1;
};

}  // namespace engine
