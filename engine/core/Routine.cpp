#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Tolerance for sums of frame steps (30 × 1/60 must reach 0.5).
constexpr double WAIT_EPSILON = 1e-9;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (state && state->scheduler) state->scheduler->GetLog().Warning("Routine '" + state->name + "' failed: " + what);
}

bool RoutineHandle::IsRunning() const {
    auto s = m_state.lock();
    return s && !s->done;
}

namespace detail {
void SuspendOn(Routine::Handle h, RoutineWait wait) {
    RoutineState* state = h.promise().state;
    wait.sinceFrame = state->scheduler->Frame();
    state->wait = std::move(wait);
}
}  // namespace detail

void WaitForRoutine::await_suspend(Routine::Handle h) const {
    detail::SuspendOn(h, {.kind = RoutineWait::Kind::Routine, .until = {}, .other = routine.State()});
    if (auto other = routine.State().lock()) other->waiters.push_back(h.promise().state->self);
}

bool Routine::ChildAwaiter::await_suspend(Routine::Handle parent) {
    RoutineState* p = parent.promise().state;
    RoutineHandle started = p->scheduler->Start(p->owner, std::move(child), {});
    if (!started.IsRunning()) return false;
    detail::SuspendOn(parent, {.kind = RoutineWait::Kind::Routine, .until = {}, .other = started.State()});
    started.State().lock()->waiters.push_back(p->self);
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : m_routines) Kill(*s);
}

std::int64_t RoutineScheduler::Frame() const { return m_time.FrameCount(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::string name) {
    auto state = std::allocate_shared<RoutineState>(PoolAllocator<RoutineState>{});
    state->handle = routine.Release();
    state->owner = owner;
    state->name = std::move(name);
    state->scheduler = this;
    state->self = state;
    if (!state->handle) return {};
    state->handle.promise().state = state.get();
    if (owner) {
        ++owner->m_liveRoutines;
        state->counted = true;
    }
    m_routines.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    state->wait = {};
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->stopRequested) {
        Kill(*state);
    } else if (state->handle.done()) {
        Finish(*state);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    Kill(state);
    auto waiters = std::move(state.waiters);
    for (auto& w : waiters) {
        auto waiter = w.lock();
        if (!waiter || waiter->done || waiter->running) continue;
        if (waiter->wait.kind == RoutineWait::Kind::Routine && waiter->wait.other.lock().get() == &state) {
            Resume(waiter);
        }
    }
}

void RoutineScheduler::Kill(RoutineState& state) {
    // Uncounted at the first kill, while the owner is surely there: a routine stopped while it
    // runs is torn down later, possibly after its owner.
    if (state.counted) {
        state.counted = false;
        --state.owner->m_liveRoutines;
    }
    if (state.running) {
        // Still on the call stack: it is torn down as soon as it suspends.
        state.stopRequested = true;
        return;
    }
    if (state.handle) {
        auto h = std::exchange(state.handle, {});
        h.destroy();
    }
    state.done = true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto s = handle.State().lock()) Kill(*s);
}

// Killing only marks states and frees coroutine frames, which never start or end routines, so
// the list can be walked in place (a copy per destroyed component made mass destruction slow).
void RoutineScheduler::Stop(Component* owner, std::string_view name) {
    if (owner && owner->m_liveRoutines == 0) return;
    for (auto& s : m_routines) {
        if (s->owner == owner && !s->done && s->name == name) Kill(*s);
    }
}

void RoutineScheduler::StopAll(Component* owner) {
    if (owner && owner->m_liveRoutines == 0) return;
    for (auto& s : m_routines) {
        if (s->owner == owner && !s->done) Kill(*s);
    }
}

bool RoutineScheduler::IsReady(RoutineState& state) {
    RoutineWait& w = state.wait;
    if (w.sinceFrame >= Frame()) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            w.elapsed += m_time.DeltaSeconds();
            return w.elapsed + WAIT_EPSILON >= w.seconds;
        case RoutineWait::Kind::RealSeconds:
            w.elapsed += m_time.UnscaledDeltaSeconds();
            return w.elapsed + WAIT_EPSILON >= w.seconds;
        case RoutineWait::Kind::Until:
            return !w.until || w.until();
        case RoutineWait::Kind::Routine: {
            auto other = w.other.lock();
            return !other || other->done;
        }
    }
    return true;
}

void RoutineScheduler::Step() {
    // Routines started during this step wait for the next frame. A step inside a step (none
    // today) would take the list in use, so it gets a list of its own.
    std::vector<std::shared_ptr<RoutineState>> own;
    std::vector<std::shared_ptr<RoutineState>>& stepping = m_stepping.empty() ? m_stepping : own;
    stepping.assign(m_routines.begin(), m_routines.end());
    for (const auto& s : stepping) {
        if (s->done || s->running) continue;
        if (IsReady(*s)) Resume(s);
    }
    stepping.clear();
    std::erase_if(m_routines, [](const auto& s) { return s->done; });
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_routines.begin(), m_routines.end(), [](const auto& s) { return !s->done; }));
}

}  // namespace engine
