#include "engine/core/Invoker.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

void Invoker::Add(Component* owner, std::function<void()> method, double delay, double interval, bool repeat) {
    m_calls.push_back({m_nextId++, owner, std::move(method), m_time.TimeSinceStart() + delay, interval, repeat,
                       m_time.FrameCount()});
}

void Invoker::CancelAll(Component* owner) {
    for (auto& c : m_calls) {
        if (c.owner == owner) c.owner = nullptr;
    }
}

void Invoker::Step() {
    // A call may add or cancel calls, so walk by id over the calls present at the start.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_calls.size());
    for (const auto& c : m_calls) ids.push_back(c.id);
    for (std::uint64_t id : ids) {
        auto it = std::find_if(m_calls.begin(), m_calls.end(), [id](const Call& c) { return c.id == id; });
        if (it == m_calls.end() || !it->owner || it->sinceFrame >= m_time.FrameCount()) continue;
        if (!it->owner->IsActiveAndEnabled()) continue;
        const double now = m_time.TimeSinceStart();
        if (now + 1e-9 < it->due) continue;
        auto method = it->method;
        if (it->repeat) {
            // A call that waited while its object was off does not catch up.
            it->due += it->interval;
            if (it->due <= now) it->due = now + it->interval;
        } else {
            it->owner = nullptr;
        }
        method();
    }
    std::erase_if(m_calls, [](const Call& c) { return c.owner == nullptr; });
}

}  // namespace engine
