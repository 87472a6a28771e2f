#pragma once
// Routines: methods that run across frames, written as C++20 coroutines.
//
//   Routine Blink(Image* img) {
//       for (int i = 0; i < 3; ++i) {
//           img->SetEnabled(false);
//           co_await WaitForSeconds{0.25};
//           img->SetEnabled(true);
//           co_await NextFrame{};
//       }
//       co_await OtherRoutine();   // starts it at once, resumes when it ends
//   }
//   StartRoutine(Blink(img), "blink");
//
// A wait that begins in a frame is first checked in the next frame's routine step, so a
// 0.5 s wait at 1/60 s resumes on the 30th frame after it began. The awaitables only work
// inside a Routine: awaiting them elsewhere does not compile.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Coroutine.h"

namespace engine {

class Component;
class Log;
class Time;
struct RoutineState;
class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the block pool: a glide per move would otherwise reach the heap.
        static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Free(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // Awaiting a routine starts it on the waiter's component and resumes when it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : m_handle(h) {}
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, RealSeconds, Until, Routine };
    Kind kind = Kind::None;
    double seconds = 0;
    double elapsed = 0;
    std::function<bool()> until;
    std::weak_ptr<RoutineState> other;
    std::int64_t sinceFrame = 0;
};

struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::string name;
    RoutineWait wait;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    // Counted in its owner's live routines until it is first killed.
    bool counted = false;
    RoutineScheduler* scheduler = nullptr;
    std::weak_ptr<RoutineState> self;
    // Routines suspended on this one; resumed right when it ends.
    std::vector<std::weak_ptr<RoutineState>> waiters;
};

// A handle to a started routine; empty once it has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    const std::weak_ptr<RoutineState>& State() const { return m_state; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return a.m_state.lock() == b.m_state.lock();
    }

private:
    std::weak_ptr<RoutineState> m_state;
};

namespace detail {
void SuspendOn(Routine::Handle h, RoutineWait wait);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, RoutineWait{.kind = RoutineWait::Kind::NextFrame, .until = {}, .other = {}});
    }
    void await_resume() const noexcept {}
};

// The awaitables have constructors rather than being aggregates: g++ 12 destroys a member of
// an aggregate awaitable twice when it is built from a temporary of another type (a lambda
// turned into a std::function), inside a co_await.

// Seconds of scaled game time.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, {.kind = RoutineWait::Kind::Seconds, .seconds = seconds, .until = {}, .other = {}});
    }
    void await_resume() const noexcept {}
};

// Seconds of real time, which run on while the time scale is 0.
struct WaitForRealSeconds {
    explicit WaitForRealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, {.kind = RoutineWait::Kind::RealSeconds, .seconds = seconds, .until = {}, .other = {}});
    }
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, {.kind = RoutineWait::Kind::Until, .until = condition, .other = {}});
    }
    void await_resume() const noexcept {}
};

// Waits for a routine that is already running; goes on at once when it has ended.
struct WaitForRoutine {
    explicit WaitForRoutine(RoutineHandle r) : routine(std::move(r)) {}
    RoutineHandle routine;
    bool await_ready() const noexcept { return !routine.IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    // Starts the child; a child that ends within its first step lets the waiter go on at once.
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// Runs the routines of one engine; the engine steps it once per frame.
class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, Log& log) : m_time(time), m_log(log) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine, std::string name);
    void Stop(const RoutineHandle& handle);
    void Stop(Component* owner, std::string_view name);
    void StopAll(Component* owner);
    // Resumes every routine whose wait is over, in the order they were started.
    void Step();

    std::size_t RunningCount() const;
    std::int64_t Frame() const;
    Log& GetLog() const { return m_log; }

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Kill(RoutineState& state);
    void Finish(RoutineState& state);
    bool IsReady(RoutineState& state);

    const Time& m_time;
    Log& m_log;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    // The routines one step resumes, kept between steps.
    std::vector<std::shared_ptr<RoutineState>> m_stepping;
};

}  // namespace engine
