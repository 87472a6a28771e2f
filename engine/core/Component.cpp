/*
 * Moves a component between live and idle, and hands its routines and delayed calls to the engine
 * core with itself as owner. SetEnabled decides whether a hook is due; SetLive then brings the
 * update list, the key waiters and the start queue in line with m_onEnableCalled. The destructor
 * takes back whatever is still registered.
 */
#include "engine/core/Component.h"

#include "engine/core/EngineCore.h"
#include "engine/core/UpdateList.h"

namespace engine {

namespace {
const std::string NO_TYPE_NAME;
}

Component::~Component() {
    if (m_updateList) m_updateList->Remove(*this);
    if (m_keyFramesOnly && m_onEnableCalled && m_gameObject) GetCore().NoteKeyWaiter(*this, false);
    if (m_gameObject) {
        EngineCore& e = m_gameObject->GetCore();
        e.Routines().StopAll(this);
        e.Invokes().CancelAll(this);
    }
}

EngineCore& Component::GetCore() const { return m_gameObject->GetCore(); }

const std::string& Component::TypeName() const { return m_typeName ? *m_typeName : NO_TYPE_NAME; }

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && !m_gameObject->IsDestroyed() && m_gameObject->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (m_gameObject) GetCore().NoteSceneChange();
    // The flag is already stored, so an object that is inactive or not yet awoken keeps the
    // setting without running a hook.
    if (!m_gameObject || !m_awoken || !m_gameObject->ActiveInHierarchy()) return;
    if (enabled && !m_onEnableCalled) {
        // Goes live before the hook, so that an OnEnable which disables its own component still
        // gets its OnDisable.
        SetLive(true);
        OnEnable();
    } else if (!enabled && m_onEnableCalled) {
        SetLive(false);
        OnDisable();
    }
}

void Component::SetLive(bool live) {
    m_onEnableCalled = live;
    if (m_keyFramesOnly) {
        GetCore().NoteKeyWaiter(*this, live);
        // Switched on in a frame where a key went down, it wants updates at once instead of at the
        // next key.
        if (live) m_wantsUpdate = GetCore().GetInput().AnyKeyDown();
    }
    if (!live) {
        if (m_updateList) m_updateList->Remove(*this);
        return;
    }
    if (m_hasUpdate && m_wantsUpdate) m_gameObject->GetScene().Updates().Add(*this);
    // A component switched off and on again before its Start is still queued only once.
    if (m_awoken && !m_started && !m_startQueued) GetCore().QueueStart(*this);
}

void Component::SetWantsUpdate(bool wants) {
    m_wantsUpdate = wants;
    if (!wants) {
        if (m_updateList) m_updateList->Remove(*this);
    } else if (m_onEnableCalled && m_hasUpdate) {
        m_gameObject->GetScene().Updates().Add(*this);
    }
}

// Sets flags only; SetLive registers the key waiter, so call this before the component goes live.
void Component::SetUpdatesOnKeyFramesOnly() {
    m_keyFramesOnly = true;
    m_wantsUpdate = false;
}

// Only the object's state counts here: a disabled component on an active object can still start a
// routine.
RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
    if (!m_gameObject->ActiveInHierarchy()) {
        GetCore().GetLog().Warning("Routine " + (name.empty() ? std::string("(unnamed)") : name) +
                                     " not started: object \"" + m_gameObject->Name() + "\" is inactive");
        return {};
    }
    return GetCore().Routines().Start(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(const RoutineHandle& handle) { GetCore().Routines().Stop(handle); }

void Component::StopRoutine(std::string_view name) { GetCore().Routines().Stop(this, name); }

void Component::StopAllRoutines() { GetCore().Routines().StopAll(this); }

void Component::Invoke(std::function<void()> method, float delay) {
    GetCore().Invokes().Add(this, std::move(method), delay, 0, false);
}

void Component::InvokeRepeating(std::function<void()> method, float delay, float interval) {
    GetCore().Invokes().Add(this, std::move(method), delay, interval, true);
}

void Component::CancelInvokes() { GetCore().Invokes().CancelAll(this); }

}  // namespace engine
