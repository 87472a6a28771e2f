#pragma once
// ObjectKeeper: what a scene hands its destroyed objects to before deleting them, so that a room
// above core (the template pool) can keep them for reuse. The scene calls it after every hook of
// the destruction has run.

#include <memory>
#include <span>

namespace engine {

class GameObject;

class ObjectKeeper {
public:
    virtual ~ObjectKeeper() = default;
    // Takes a destroyed object and its subtree (`subtree[0]` its root, then its descendants
    // depth first, each a slot of the scene's list) when it can use them again, moving every
    // one out of its slot; false leaves them all to the scene to delete.
    virtual bool Keep(std::span<std::unique_ptr<GameObject>* const> subtree) = 0;
};

}  // namespace engine
