#pragma once
// Component: a piece of behaviour attached to a GameObject. The engine calls its hooks at fixed
// points: Awake when it is created (for a loaded scene, after every object is configured),
// Start once before its first Update, Update every frame while its object is active.

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class EngineCore;
class GameObject;
class UpdateList;
struct PointerEvent;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *m_gameObject; }
    // The whole engine, with the rooms above core; defined with it, in engine/runtime.
    Engine& GetEngine() const;
    EngineCore& GetCore() const;
    // The registered type name ("Text", "Board"); empty for unregistered classes.
    const std::string& TypeName() const;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Routines: the first step runs inside this call. A routine ends with its object, when the
    // object is deactivated, or when stopped.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Calls `method` once after `delay` seconds of scaled time.
    void Invoke(std::function<void()> method, float delay);
    // Calls `method` every `interval` seconds, the first call on the next frame after `delay`.
    void InvokeRepeating(std::function<void()> method, float delay, float interval);
    void CancelInvokes();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base one does nothing and notes so, and the frame stops calling it; an override of
    // a class that has none of its own must not call Component::Update.
    virtual void Update() { m_hasUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The template pool (TemplatePool) hands a destroyed copy out again only when each of its
    // components says it can be put back as new: the pool copies the configuration fields from
    // the template, and ResetForReuse puts back everything else the class keeps.
    virtual bool IsReusable() const { return false; }
    virtual void ResetForReuse() {}

    // Pointer events over this object's collider (or, for UI, its rectangle): press, entry,
    // release. The release goes to the object that took the press.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // UI pointer events go to the nearest object up the hierarchy with a component that
    // wants them (a button, a draggable icon).
    virtual bool WantsPointer() const { return false; }
    // UI pointer events on this object's rectangle.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}

protected:
    // Leaves the frame's update list while `wants` is false and comes back at its own place when
    // it is true again: for a component whose Update has nothing to do for a while (a still
    // graphic). A reusable class puts it back in ResetForReuse.
    void SetWantsUpdate(bool wants);
    // Only frames in which a key went down, a back request arrived or the app went out of sight
    // update it (a keyboard aid on many objects): it is in the update list, at its own place,
    // just for those frames.
    void SetUpdatesOnKeyFramesOnly();

private:
    friend class GameObject;
    friend class Scene;
    friend class EngineCore;
    friend class TemplatePool;
    friend class RoutineScheduler;
    friend class UpdateList;
    // Going live (OnEnable is due) or stopping (OnDisable is due): the frame's list follows.
    void SetLive(bool live);

    GameObject* m_gameObject = nullptr;
    const std::string* m_typeName = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_onEnableCalled = false;
    // In the engine's list of components waiting for Start.
    bool m_startQueued = false;
    // Cleared by the base Update, at its first call.
    bool m_hasUpdate = true;
    bool m_wantsUpdate = true;
    bool m_keyFramesOnly = false;
    // Update order within its object: the order components were added.
    std::uint64_t m_order = 0;
    // The list whose frame updates it, while it is live; null otherwise.
    UpdateList* m_updateList = nullptr;
    // Routines of this component not yet ended or stopped, so that stopping them all costs
    // nothing when there are none (the scheduler's list is long on a full board).
    int m_liveRoutines = 0;
};

}  // namespace engine
